/* pcsc-lite's calls with their 64-bit DWORDs and LONGs narrowed to the fixed widths of
 * pcsc_relay.h. Compiled for Linux against pcsc-lite's headers only. */
#include "pcsc_relay.h"

#include <stdlib.h>
#include <string.h>
#include <winscard.h>

/* pcsc-lite's LONG is 64 bits here, so an error code such as 0x8010000A is a positive 64-bit
   value. Keeping its low 32 bits and reading them as int32_t gives the bit pattern a 32-bit
   WinSCard LONG holds, which is what the Windows half compares against its own constants. */
static int32_t Result(LONG result) {
    return (int32_t)(uint32_t)result;
}

/* *context is written whatever the result; the Windows half uses it only on success. */
int32_t relay_establish(uint32_t scope, uint64_t* context) {
    SCARDCONTEXT made = 0;
    const LONG result = SCardEstablishContext(scope, NULL, NULL, &made);
    *context = (uint64_t)made;
    return Result(result);
}

int32_t relay_release(uint64_t context) {
    return Result(SCardReleaseContext((SCARDCONTEXT)context));
}

int32_t relay_is_valid(uint64_t context) {
    return Result(SCardIsValidContext((SCARDCONTEXT)context));
}

int32_t relay_cancel(uint64_t context) {
    return Result(SCardCancel((SCARDCONTEXT)context));
}

/* Sizes the multi-string with a first call, then fetches it into a fresh buffer. On success the
   buffer passes to the caller, who gives it back through relay_free, and *length counts every byte
   including the final zero. */
static int32_t ListReaders(SCARDCONTEXT context, char** names, uint32_t* length) {
    DWORD size = 0;
    LONG result = SCardListReaders(context, NULL, NULL, &size);
    if (result != SCARD_S_SUCCESS) return Result(result);
    /* A reader that comes between the two calls makes the second one fail with
     * SCARD_E_INSUFFICIENT_BUFFER: ask again then. */
    for (int attempt = 0; attempt < 5; ++attempt) {
        char* buffer = malloc(size);
        if (buffer == NULL) return Result(SCARD_E_NO_MEMORY);
        DWORD got = size;
        result = SCardListReaders(context, NULL, buffer, &got);
        if (result == SCARD_S_SUCCESS) {
            *names = buffer;
            *length = (uint32_t)got;
            return 0;
        }
        free(buffer);
        if (result != SCARD_E_INSUFFICIENT_BUFFER) return Result(result);
        /* Grows to the size pcsc-lite last reported, or doubles when that is no larger: from 40, a
           report of 60 gives 60 and a report of 30 gives 80. After five short buffers the last
           SCARD_E_INSUFFICIENT_BUFFER is returned. */
        size = got > size ? got : size * 2;
    }
    return Result(result);
}

/* *names and *length are cleared first, so a failure on either path leaves no stale pointer for
   the caller to free. */
int32_t relay_list_readers(uint64_t context, char** names, uint32_t* length) {
    *names = NULL;
    *length = 0;
    if (context != 0) return ListReaders((SCARDCONTEXT)context, names, length);
    /* WinSCard lists without a context too; pcsc-lite needs one. */
    SCARDCONTEXT own = 0;
    const LONG result = SCardEstablishContext(SCARD_SCOPE_USER, NULL, NULL, &own);
    if (result != SCARD_S_SUCCESS) return Result(result);
    const int32_t listed = ListReaders(own, names, length);
    SCardReleaseContext(own);
    return listed;
}

int32_t relay_connect(uint64_t context, const char* reader, uint32_t share, uint32_t protocols,
                      uint64_t* card, uint32_t* protocol) {
    SCARDHANDLE handle = 0;
    DWORD active = 0;
    const LONG result =
        SCardConnect((SCARDCONTEXT)context, reader, share, protocols, &handle, &active);
    *card = (uint64_t)handle;
    *protocol = (uint32_t)active;
    return Result(result);
}

int32_t relay_reconnect(uint64_t card, uint32_t share, uint32_t protocols, uint32_t init,
                        uint32_t* protocol) {
    DWORD active = 0;
    const LONG result = SCardReconnect((SCARDHANDLE)card, share, protocols, init, &active);
    *protocol = (uint32_t)active;
    return Result(result);
}

int32_t relay_disconnect(uint64_t card, uint32_t disposition) {
    return Result(SCardDisconnect((SCARDHANDLE)card, disposition));
}

int32_t relay_begin_transaction(uint64_t card) {
    return Result(SCardBeginTransaction((SCARDHANDLE)card));
}

int32_t relay_end_transaction(uint64_t card, uint32_t disposition) {
    return Result(SCardEndTransaction((SCARDHANDLE)card, disposition));
}

int32_t relay_status(uint64_t card, char** names, uint32_t* length, uint32_t* state,
                     uint32_t* protocol, uint8_t* atr, uint32_t* atrLength) {
    *names = NULL;
    *length = 0;
    /* The name length passed in is MAX_READERNAME + 1, so the buffer keeps two bytes spare for the
       zeros appended below. */
    char* buffer = malloc(MAX_READERNAME + 3); /* room for two more zeros */
    if (buffer == NULL) return Result(SCARD_E_NO_MEMORY);
    DWORD nameLength = MAX_READERNAME + 1;
    DWORD cardState = 0;
    DWORD active = 0;
    BYTE bytes[MAX_ATR_SIZE];
    DWORD byteCount = sizeof bytes;
    const LONG result =
        SCardStatus((SCARDHANDLE)card, buffer, &nameLength, &cardState, &active, bytes, &byteCount);
    if (result != SCARD_S_SUCCESS) {
        free(buffer);
        return Result(result);
    }
    /* pcsc-lite ends the one name with one zero; WinSCard hands out a multi-string. */
    if (nameLength == 0 || buffer[nameLength - 1] != '\0') buffer[nameLength++] = '\0';
    /* Each zero is added only when missing. "Reader" returned as 7 bytes with its zero gains one
       more and ends at 8; a length of 0 gains two zeros, the empty multi-string. */
    if (nameLength < 2 || buffer[nameLength - 2] != '\0') buffer[nameLength++] = '\0';
    *names = buffer;
    *length = (uint32_t)nameLength;
    *state = (uint32_t)cardState;
    *protocol = (uint32_t)active;
    /* The ATR is cut to the RELAY_ATR_MAX bytes the caller's buffer holds. */
    if (byteCount > RELAY_ATR_MAX) byteCount = RELAY_ATR_MAX;
    memcpy(atr, bytes, byteCount);
    *atrLength = (uint32_t)byteCount;
    return 0;
}

int32_t relay_transmit(uint64_t card, uint32_t protocol, const uint8_t* send, uint32_t sendLength,
                       uint8_t* receive, uint32_t* receiveLength) {
    /* protocol is already pcsc-lite's value; no receive PCI is asked for, since the Windows half
       fills its own. */
    SCARD_IO_REQUEST request = {protocol, sizeof(SCARD_IO_REQUEST)};
    DWORD length = *receiveLength;
    const LONG result =
        SCardTransmit((SCARDHANDLE)card, &request, send, sendLength, NULL, receive, &length);
    *receiveLength = (uint32_t)length;
    return Result(result);
}

int32_t relay_get_status_change(uint64_t context, uint32_t timeout, RelayReaderState* states,
                                uint32_t count) {
    /* At least one element is allocated, so a count of 0 still yields a block and NULL means only
       that memory ran out. */
    SCARD_READERSTATE* own = calloc(count ? count : 1, sizeof *own);
    if (own == NULL) return Result(SCARD_E_NO_MEMORY);
    for (uint32_t i = 0; i < count; ++i) {
        own[i].szReader = states[i].reader;
        own[i].dwCurrentState = states[i].currentState;
        own[i].dwEventState = states[i].eventState;
    }
    const LONG result = SCardGetStatusChange((SCARDCONTEXT)context, timeout, own, count);
    /* Event states and ATRs are copied back whatever the result; the caller decides whether they
       count. */
    for (uint32_t i = 0; i < count; ++i) {
        states[i].eventState = (uint32_t)own[i].dwEventState;
        DWORD length = own[i].cbAtr;
        if (length > RELAY_ATR_MAX) length = RELAY_ATR_MAX;
        memcpy(states[i].atr, own[i].rgbAtr, length);
        states[i].atrLength = (uint32_t)length;
    }
    free(own);
    return Result(result);
}

/* Blocks from relay_list_readers and relay_status are malloc'd on this side, so they go back
   through this side's free. */
void relay_free(void* memory) {
    free(memory);
}
