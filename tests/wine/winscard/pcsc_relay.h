/* The Linux half of the test winscard.dll: pcsc-lite's calls behind fixed-width types, since
 * pcsc-lite's DWORD and LONG are 64 bits wide on Linux and WinSCard's are 32. The Windows half
 * (winscard_bridge.c) sees only this header, never pcsc-lite's, whose names clash with its own.
 *
 * Results are pcsc-lite's own codes, which have WinSCard's values. Protocols, card states and
 * lengths are pcsc-lite's; the Windows half converts them. Reader names are UTF-8. */
#ifndef ONDREL_PCSC_RELAY_H
#define ONDREL_PCSC_RELAY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* pcsc-lite's values where they differ from WinSCard's. */
#define RELAY_PROTOCOL_T0 0x1u
#define RELAY_PROTOCOL_T1 0x2u
#define RELAY_PROTOCOL_RAW 0x4u
#define RELAY_ATR_MAX 33u

typedef struct {
    const char* reader; /* UTF-8 */
    uint32_t currentState;
    uint32_t eventState;
    uint32_t atrLength;
    uint8_t atr[RELAY_ATR_MAX];
} RelayReaderState;

int32_t relay_establish(uint32_t scope, uint64_t* context);
int32_t relay_release(uint64_t context);
int32_t relay_is_valid(uint64_t context);
int32_t relay_cancel(uint64_t context);
/* The reader names as one UTF-8 multi-string in *names (to be given to relay_free). */
int32_t relay_list_readers(uint64_t context, char** names, uint32_t* length);
int32_t relay_connect(uint64_t context, const char* reader, uint32_t share, uint32_t protocols,
                      uint64_t* card, uint32_t* protocol);
int32_t relay_reconnect(uint64_t card, uint32_t share, uint32_t protocols, uint32_t init,
                        uint32_t* protocol);
int32_t relay_disconnect(uint64_t card, uint32_t disposition);
int32_t relay_begin_transaction(uint64_t card);
int32_t relay_end_transaction(uint64_t card, uint32_t disposition);
/* *names: the reader's names as a UTF-8 multi-string (to be given to relay_free); atr holds
 * RELAY_ATR_MAX bytes. */
int32_t relay_status(uint64_t card, char** names, uint32_t* length, uint32_t* state,
                     uint32_t* protocol, uint8_t* atr, uint32_t* atrLength);
int32_t relay_transmit(uint64_t card, uint32_t protocol, const uint8_t* send, uint32_t sendLength,
                       uint8_t* receive, uint32_t* receiveLength);
int32_t relay_get_status_change(uint64_t context, uint32_t timeout, RelayReaderState* states,
                                uint32_t count);
void relay_free(void* memory);

#ifdef __cplusplus
}
#endif

#endif
