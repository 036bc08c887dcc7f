/* The Windows half of the test winscard.dll (a winelib DLL): WinSCard's calls, with their 32-bit
 * DWORDs, UTF-16 names, Windows protocol and card-state values and SCARD_AUTOALLOCATE, converted
 * for the Linux half (pcsc_relay.c), which calls pcsc-lite. */
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <winscard.h> /* Wine's, which needs windows.h before it */

#include "pcsc_relay.h"

/* Callers pass these as the send PCI. bridge_SCardTransmit reads only their dwProtocol, which
   holds Windows' value and is converted there. */
const SCARD_IO_REQUEST bridge_g_rgSCardT0Pci = {SCARD_PROTOCOL_T0, sizeof(SCARD_IO_REQUEST)};
const SCARD_IO_REQUEST bridge_g_rgSCardT1Pci = {SCARD_PROTOCOL_T1, sizeof(SCARD_IO_REQUEST)};
const SCARD_IO_REQUEST bridge_g_rgSCardRawPci = {SCARD_PROTOCOL_RAW, sizeof(SCARD_IO_REQUEST)};

/* --- values ---------------------------------------------------------------------------------- */

static DWORD ProtocolsToRelay(DWORD protocols) {
    /* SCARD_PROTOCOL_DEFAULT overrides any other bit and asks for both T0 and T1. Otherwise T0 and
       T1 pass through as they are, RAW moves to pcsc-lite's bit, and any other bit is dropped. */
    if (protocols & SCARD_PROTOCOL_DEFAULT) return RELAY_PROTOCOL_T0 | RELAY_PROTOCOL_T1;
    DWORD relay = protocols & (SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1);
    if (protocols & SCARD_PROTOCOL_RAW) relay |= RELAY_PROTOCOL_RAW;
    return relay;
}

/* The reverse of ProtocolsToRelay: T0 and T1 pass through, pcsc-lite's RAW bit becomes Windows',
   and other bits are dropped, so an unset protocol stays 0. */
static DWORD ProtocolFromRelay(uint32_t protocol) {
    DWORD windows = protocol & (RELAY_PROTOCOL_T0 | RELAY_PROTOCOL_T1);
    if (protocol & RELAY_PROTOCOL_RAW) windows |= SCARD_PROTOCOL_RAW;
    return windows;
}

/* pcsc-lite reports the card's state as bits, WinSCard as one of SCARD_UNKNOWN (0) ...
 * SCARD_SPECIFIC (6): the highest bit set is the state reached. */
static DWORD CardStateFromRelay(uint32_t state) {
    /* Each of bits 1 to 6 that is set overwrites the result, so the highest one wins. For example,
       0x34 has bits 2, 4 and 5 set and yields 5; a state with only bit 0 set, or none, yields 0. */
    DWORD windows = 0;
    for (DWORD bit = 1; bit <= 6; ++bit)
        if (state & (1u << bit)) windows = bit;
    return windows;
}

/* --- text ------------------------------------------------------------------------------------ */

/* A UTF-8 text or multi-string of `bytes` bytes (its NULs included) in UTF-16; *count: WCHARs. */
static WCHAR* Utf8ToWide(const char* text, int bytes, DWORD* count) {
    /* Because the byte count is given, every NUL in a multi-string is converted and counted. An
       input that converts to nothing makes needed 0 and returns NULL, which callers report as
       SCARD_E_NO_MEMORY. */
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text, bytes, NULL, 0);
    WCHAR* wide = needed > 0 ? malloc(needed * sizeof(WCHAR)) : NULL;
    if (wide == NULL) return NULL;
    MultiByteToWideChar(CP_UTF8, 0, text, bytes, wide, needed);
    *count = (DWORD)needed;
    return wide;
}

/* UTF-16 (count WCHARs, or -1 up to its NUL) in the given code page. */
static char* WideToCodePage(UINT codePage, const WCHAR* text, int count, DWORD* bytes) {
    /* With count -1 the terminating NUL is converted and counted too, so the result is
       NUL-terminated; bytes may be NULL when the length is not wanted. */
    const int needed = WideCharToMultiByte(codePage, 0, text, count, NULL, 0, NULL, NULL);
    char* narrow = needed > 0 ? malloc(needed) : NULL;
    if (narrow == NULL) return NULL;
    WideCharToMultiByte(codePage, 0, text, count, narrow, needed, NULL, NULL);
    if (bytes != NULL) *bytes = (DWORD)needed;
    return narrow;
}

/* An ANSI name as UTF-8, which pcsc-lite's names are. */
static char* AnsiToUtf8(const char* text) {
    /* Goes through UTF-16. The ANSI text is widened with its NUL, and that whole count is passed
       on, so the UTF-8 result ends with a NUL as well. */
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    WCHAR* wide = needed > 0 ? malloc(needed * sizeof(WCHAR)) : NULL;
    if (wide == NULL) return NULL;
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, needed);
    char* utf8 = WideToCodePage(CP_UTF8, wide, needed, NULL);
    free(wide);
    return utf8;
}

/* A UTF-8 (multi-)string from pcsc-lite as the A calls hand it out: in the ANSI code page. */
static char* Utf8ToAnsi(const char* text, uint32_t bytes, DWORD* count) {
    /* *count is the ANSI length in bytes, with every NUL of a multi-string included. */
    DWORD wideCount = 0;
    WCHAR* wide = Utf8ToWide(text, (int)bytes, &wideCount);
    if (wide == NULL) return NULL;
    char* ansi = WideToCodePage(CP_ACP, wide, (int)wideCount, count);
    free(wide);
    return ansi;
}

/* Hands out `count` units of `data` the WinSCard way: with no buffer, only the length; with
 * *length SCARD_AUTOALLOCATE, in a block for SCardFreeMemory stored through `out`; else into
 * `out` if it fits. *length is the count in units (characters or bytes). */
static LONG HandOut(void* out, DWORD* length, const void* data, DWORD count, size_t unit) {
    if (length == NULL) return SCARD_E_INVALID_PARAMETER;
    if (out == NULL) {
        *length = count;
        return SCARD_S_SUCCESS;
    }
    /* The block comes from the process heap so that bridge_SCardFreeMemory can release it with
       HeapFree. At least one byte is requested, so a count of 0 still yields a block. */
    if (*length == SCARD_AUTOALLOCATE) {
        void* block = HeapAlloc(GetProcessHeap(), 0, count * unit > 0 ? count * unit : 1);
        if (block == NULL) return SCARD_E_NO_MEMORY;
        memcpy(block, data, count * unit);
        *(void**)out = block;
        *length = count;
        return SCARD_S_SUCCESS;
    }
    /* On entry *length is the capacity in units. If 5 is given for a 42-unit list, the call fails
       with SCARD_E_INSUFFICIENT_BUFFER and *length becomes 42, the size to ask for next time. */
    if (*length < count) {
        *length = count;
        return SCARD_E_INSUFFICIENT_BUFFER;
    }
    memcpy(out, data, count * unit);
    *length = count;
    return SCARD_S_SUCCESS;
}

/* --- contexts -------------------------------------------------------------------------------- */

LONG WINAPI bridge_SCardEstablishContext(DWORD scope, LPCVOID reserved1, LPCVOID reserved2,
                                         LPSCARDCONTEXT context) {
    (void)reserved1;
    (void)reserved2;
    /* *context is left at 0 on any failure, so a failed call hands back no handle that looks
       usable. */
    if (context == NULL) return SCARD_E_INVALID_PARAMETER;
    uint64_t made = 0;
    const LONG result = relay_establish(scope, &made);
    *context = result == SCARD_S_SUCCESS ? (SCARDCONTEXT)made : 0;
    return result;
}

LONG WINAPI bridge_SCardReleaseContext(SCARDCONTEXT context) {
    return relay_release(context);
}

LONG WINAPI bridge_SCardIsValidContext(SCARDCONTEXT context) {
    return relay_is_valid(context);
}

LONG WINAPI bridge_SCardCancel(SCARDCONTEXT context) {
    return relay_cancel(context);
}

LONG WINAPI bridge_SCardFreeMemory(SCARDCONTEXT context, LPCVOID memory) {
    (void)context;
    /* Only blocks handed out by HandOut's SCARD_AUTOALLOCATE path belong here, since those live on
       the process heap. The context is not consulted, and NULL is accepted. */
    if (memory != NULL) HeapFree(GetProcessHeap(), 0, (void*)memory);
    return SCARD_S_SUCCESS;
}

/* --- readers --------------------------------------------------------------------------------- */

LONG WINAPI bridge_SCardListReadersW(SCARDCONTEXT context, const WCHAR* groups, WCHAR* readers,
                                     DWORD* length) {
    (void)groups;
    if (length == NULL) return SCARD_E_INVALID_PARAMETER;
    char* names = NULL;
    uint32_t bytes = 0;
    /* A context of 0 is passed on as it is; relay_list_readers opens a context of its own for it. */
    LONG result = relay_list_readers(context, &names, &bytes);
    if (result != SCARD_S_SUCCESS) return result;
    DWORD count = 0;
    /* bytes covers each name's zero and the final one, and so does count: the multi-string of "A"
       and "B" comes to 5 WCHARs. */
    WCHAR* wide = Utf8ToWide(names, (int)bytes, &count);
    /* names came from the Linux side's malloc and goes back through relay_free; wide is this
       side's and is freed with free. */
    relay_free(names);
    if (wide == NULL) return SCARD_E_NO_MEMORY;
    result = HandOut(readers, length, wide, count, sizeof(WCHAR));
    free(wide);
    return result;
}

LONG WINAPI bridge_SCardListReadersA(SCARDCONTEXT context, const CHAR* groups, CHAR* readers,
                                     DWORD* length) {
    (void)groups;
    if (length == NULL) return SCARD_E_INVALID_PARAMETER;
    char* names = NULL;
    uint32_t bytes = 0;
    LONG result = relay_list_readers(context, &names, &bytes);
    if (result != SCARD_S_SUCCESS) return result;
    DWORD count = 0;
    char* ansi = Utf8ToAnsi(names, bytes, &count);
    relay_free(names);
    if (ansi == NULL) return SCARD_E_NO_MEMORY;
    /* count here is in bytes of the ANSI code page, which can differ from the UTF-8 byte count. */
    result = HandOut(readers, length, ansi, count, 1);
    free(ansi);
    return result;
}

/* Both kinds of reader state: the names converted in, the events and ATRs copied back. */
static LONG GetStatusChange(SCARDCONTEXT context, DWORD timeout, void* states, DWORD count,
                            BOOL wide) {
    if (count > 0 && states == NULL) return SCARD_E_INVALID_PARAMETER;
    /* names keeps the converted UTF-8 names alive through the relay call. It is zero-filled so the
       cleanup loop can free every slot, whether the conversion loop reached it or not. */
    RelayReaderState* relay = calloc(count ? count : 1, sizeof *relay);
    char** names = calloc(count ? count : 1, sizeof *names);
    LONG result = SCARD_S_SUCCESS;
    if (relay == NULL || names == NULL) result = SCARD_E_NO_MEMORY;
    for (DWORD i = 0; i < count && result == SCARD_S_SUCCESS; ++i) {
        if (wide) {
            const SCARD_READERSTATEW* state = (const SCARD_READERSTATEW*)states + i;
            names[i] = state->szReader ? WideToCodePage(CP_UTF8, state->szReader, -1, NULL) : NULL;
            /* Reader-state flags are passed without conversion, unlike protocols and card states. */
            relay[i].currentState = state->dwCurrentState;
            relay[i].eventState = state->dwEventState;
        } else {
            const SCARD_READERSTATEA* state = (const SCARD_READERSTATEA*)states + i;
            names[i] = state->szReader ? AnsiToUtf8(state->szReader) : NULL;
            relay[i].currentState = state->dwCurrentState;
            relay[i].eventState = state->dwEventState;
        }
        /* A NULL szReader or a failed conversion ends the loop with SCARD_E_INVALID_PARAMETER, and
           the relay is not called. */
        if (names[i] == NULL) result = SCARD_E_INVALID_PARAMETER;
        relay[i].reader = names[i];
    }
    if (result == SCARD_S_SUCCESS) result = relay_get_status_change(context, timeout, relay, count);
    for (DWORD i = 0; i < count && names != NULL; ++i) {
        /* Results are copied back on a time-out as well as on success, since a wait that times out
           still reports each reader's state. The caller's cbAtr is overwritten, not read. */
        if (result == SCARD_S_SUCCESS || result == (LONG)SCARD_E_TIMEOUT) {
            DWORD* event = wide ? &((SCARD_READERSTATEW*)states)[i].dwEventState
                                : &((SCARD_READERSTATEA*)states)[i].dwEventState;
            DWORD* atrLength = wide ? &((SCARD_READERSTATEW*)states)[i].cbAtr
                                    : &((SCARD_READERSTATEA*)states)[i].cbAtr;
            BYTE* atr = wide ? ((SCARD_READERSTATEW*)states)[i].rgbAtr
                             : ((SCARD_READERSTATEA*)states)[i].rgbAtr;
            *event = relay[i].eventState;
            *atrLength = relay[i].atrLength;
            memcpy(atr, relay[i].atr, relay[i].atrLength);
        }
        free(names[i]);
    }
    free(names);
    free(relay);
    return result;
}

LONG WINAPI bridge_SCardGetStatusChangeW(SCARDCONTEXT context, DWORD timeout,
                                         SCARD_READERSTATEW* states, DWORD count) {
    return GetStatusChange(context, timeout, states, count, TRUE);
}

LONG WINAPI bridge_SCardGetStatusChangeA(SCARDCONTEXT context, DWORD timeout,
                                         SCARD_READERSTATEA* states, DWORD count) {
    return GetStatusChange(context, timeout, states, count, FALSE);
}

/* --- cards ----------------------------------------------------------------------------------- */

static LONG Connect(SCARDCONTEXT context, const char* reader, DWORD share, DWORD protocols,
                    SCARDHANDLE* card, DWORD* protocol) {
    /* Both outputs are required. On failure *card is 0, and *protocol is converted from whatever
       relay_connect reported. */
    if (card == NULL || protocol == NULL) return SCARD_E_INVALID_PARAMETER;
    uint64_t handle = 0;
    uint32_t active = 0;
    const LONG result =
        relay_connect(context, reader, share, ProtocolsToRelay(protocols), &handle, &active);
    *card = result == SCARD_S_SUCCESS ? (SCARDHANDLE)handle : 0;
    *protocol = ProtocolFromRelay(active);
    return result;
}

LONG WINAPI bridge_SCardConnectW(SCARDCONTEXT context, LPCWSTR reader, DWORD share, DWORD protocols,
                                 LPSCARDHANDLE card, LPDWORD protocol) {
    if (reader == NULL) return SCARD_E_INVALID_PARAMETER;
    /* Converting with -1 keeps the NUL, so pcsc-lite receives a terminated UTF-8 name. */
    char* name = WideToCodePage(CP_UTF8, reader, -1, NULL);
    if (name == NULL) return SCARD_E_NO_MEMORY;
    const LONG result = Connect(context, name, share, protocols, card, protocol);
    free(name);
    return result;
}

LONG WINAPI bridge_SCardConnectA(SCARDCONTEXT context, LPCSTR reader, DWORD share, DWORD protocols,
                                 LPSCARDHANDLE card, LPDWORD protocol) {
    if (reader == NULL) return SCARD_E_INVALID_PARAMETER;
    char* name = AnsiToUtf8(reader);
    if (name == NULL) return SCARD_E_NO_MEMORY;
    const LONG result = Connect(context, name, share, protocols, card, protocol);
    free(name);
    return result;
}

LONG WINAPI bridge_SCardReconnect(SCARDHANDLE card, DWORD share, DWORD protocols, DWORD init,
                                  LPDWORD protocol) {
    uint32_t active = 0;
    const LONG result = relay_reconnect(card, share, ProtocolsToRelay(protocols), init, &active);
    /* Unlike in Connect, protocol is optional here. */
    if (protocol != NULL) *protocol = ProtocolFromRelay(active);
    return result;
}

LONG WINAPI bridge_SCardDisconnect(SCARDHANDLE card, DWORD disposition) {
    return relay_disconnect(card, disposition);
}

LONG WINAPI bridge_SCardBeginTransaction(SCARDHANDLE card) {
    return relay_begin_transaction(card);
}

LONG WINAPI bridge_SCardEndTransaction(SCARDHANDLE card, DWORD disposition) {
    return relay_end_transaction(card, disposition);
}

/* Both kinds of status: names is a UTF-16 or an ANSI multi-string, by `wide`. */
static LONG Status(SCARDHANDLE card, void* names, DWORD* namesLength, DWORD* state, DWORD* protocol,
                   BYTE* atr, DWORD* atrLength, BOOL wide) {
    char* utf8 = NULL;
    uint32_t bytes = 0;
    uint32_t cardState = 0;
    uint32_t active = 0;
    uint8_t atrBytes[RELAY_ATR_MAX];
    uint32_t atrCount = 0;
    /* relay_status hands the name over as a multi-string ending in two zeros, so a reader "R"
       becomes 3 characters in either form. */
    LONG result = relay_status(card, &utf8, &bytes, &cardState, &active, atrBytes, &atrCount);
    if (result != SCARD_S_SUCCESS) return result;
    if (state != NULL) *state = CardStateFromRelay(cardState);
    if (protocol != NULL) *protocol = ProtocolFromRelay(active);
    /* Names are converted only when their length is wanted; with names NULL, HandOut reports just
       the length. The UTF-8 original is released through relay_free whether or not this step
       succeeded. */
    if (namesLength != NULL) {
        DWORD count = 0;
        void* converted = wide ? (void*)Utf8ToWide(utf8, (int)bytes, &count)
                               : (void*)Utf8ToAnsi(utf8, bytes, &count);
        if (converted == NULL)
            result = SCARD_E_NO_MEMORY;
        else
            result = HandOut(names, namesLength, converted, count, wide ? sizeof(WCHAR) : 1);
        free(converted);
    }
    relay_free(utf8);
    /* The ATR is handed out only after the names succeeded, so a short name buffer leaves atr and
       *atrLength untouched. */
    if (result == SCARD_S_SUCCESS && atrLength != NULL)
        result = HandOut(atr, atrLength, atrBytes, atrCount, 1);
    return result;
}

LONG WINAPI bridge_SCardStatusW(SCARDHANDLE card, LPWSTR names, LPDWORD namesLength, LPDWORD state,
                                LPDWORD protocol, LPBYTE atr, LPDWORD atrLength) {
    return Status(card, names, namesLength, state, protocol, atr, atrLength, TRUE);
}

LONG WINAPI bridge_SCardStatusA(SCARDHANDLE card, LPSTR names, LPDWORD namesLength, LPDWORD state,
                                LPDWORD protocol, LPBYTE atr, LPDWORD atrLength) {
    return Status(card, names, namesLength, state, protocol, atr, atrLength, FALSE);
}

LONG WINAPI bridge_SCardTransmit(SCARDHANDLE card, LPCSCARD_IO_REQUEST sendPci, LPCBYTE send,
                                 DWORD sendLength, LPSCARD_IO_REQUEST receivePci, LPBYTE receive,
                                 LPDWORD receiveLength) {
    if (sendPci == NULL || send == NULL || receive == NULL || receiveLength == NULL)
        return SCARD_E_INVALID_PARAMETER;
    /* *receiveLength goes in as the buffer's capacity and comes back as the response length, and
       it is written whatever the result. */
    uint32_t length = *receiveLength;
    const LONG result = relay_transmit(card, ProtocolsToRelay(sendPci->dwProtocol), send,
                                       sendLength, receive, &length);
    *receiveLength = length;
    /* The receive PCI is filled with the protocol the caller sent under, not one reported by
       pcsc-lite. */
    if (receivePci != NULL) {
        receivePci->dwProtocol = sendPci->dwProtocol;
        receivePci->cbPciLength = sizeof(SCARD_IO_REQUEST);
    }
    return result;
}
