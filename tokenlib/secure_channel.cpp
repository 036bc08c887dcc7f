/*
 * Builds the host side of the token's secure channel from single-block encryptions: a CBC-MAC, the
 * mutual authentication with its derived session key, and the wrapping of secured commands.
 * Commands and the answers the host expects share one header block, so each MAC binds the
 * command's class, instruction and counter.
 */
#include "tokenlib/secure_channel.h"

#include "keys/secure_wipe.h"
#include "keys/sm4.h"
#include "tokenlib/protocol.h"

using namespace token_protocol;

namespace {

Block Encipher(const Block& key, const Block& input) {
    Block out;
    Sm4EcbWithKey(key.data(), false, input.data(), out.data(), kBlock);
    return out;
}

Bytes Concat(const Block& a, const Block& b) {
    Bytes out(a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Bytes 0-1 hold class and instruction, 4-7 the counter big-endian, and 8 the padding marker 0x80;
// the rest stay zero. Counter 0x01020304 puts 01 02 03 04 in bytes 4-7.
Block HeaderBlock(uint32_t counter, uint8_t cla, uint8_t ins) {
    Block h{};
    h[0] = cla;
    h[1] = ins;
    h[4] = static_cast<uint8_t>(counter >> 24);
    h[5] = static_cast<uint8_t>(counter >> 16);
    h[6] = static_cast<uint8_t>(counter >> 8);
    h[7] = static_cast<uint8_t>(counter);
    h[8] = 0x80;
    return h;
}

}  // namespace

Block Mac(const Block& key, const Bytes& data) {
    Block chain{};
    // Only whole blocks are taken; a trailing partial block would not enter the MAC.
    for (size_t at = 0; at + kBlock <= data.size(); at += kBlock) {
        for (size_t i = 0; i < kBlock; ++i) chain[i] ^= data[at + i];
        chain = Encipher(key, chain);
    }
    return chain;
}

Authentication Authenticate(const Block& customerKey, const Block& tokenNonce,
                            const Block& hostNonce) {
    Authentication a;
    Block hostCryptogram = Mac(customerKey, Concat(tokenNonce, hostNonce));
    a.request = Concat(hostNonce, hostCryptogram);
    // The nonces are taken in reverse order, so the token's cryptogram is not the host's
    // cryptogram echoed back.
    a.expected = Mac(customerKey, Concat(hostNonce, tokenNonce));
    Bytes derivation = Concat(tokenNonce, hostNonce);
    derivation.insert(derivation.end(), kBlock, kSessionLabelByte);
    a.sessionKey = Mac(customerKey, derivation);
    return a;
}

Bytes WrapCommand(const Block& sessionKey, uint32_t counter, uint8_t cla, uint8_t ins,
                  const Bytes& payload) {
    Block header = HeaderBlock(counter, cla, ins);
    // The payload (a seed) in clear: room for the padding first, so that no copy of it is left
    // behind in a buffer that growing frees.
    Bytes padded;
    // Example: a 20-byte payload reserves 32 bytes and pads with 0x80 and eleven zeros; a 16-byte
    // payload still gains a whole block, since the marker always needs room.
    padded.reserve((payload.size() / kBlock + 1) * kBlock);
    padded.assign(payload.begin(), payload.end());
    padded.push_back(0x80);
    while (padded.size() % kBlock != 0) padded.push_back(0x00);

    Bytes data;
    // The enciphered header as IV ties the ciphertext to counter and command, so the same seed
    // under a new counter enciphers differently.
    Block chain = Encipher(sessionKey, header);  // the IV
    for (size_t at = 0; at < padded.size(); at += kBlock) {
        for (size_t i = 0; i < kBlock; ++i) chain[i] ^= padded[at + i];
        chain = Encipher(sessionKey, chain);
        data.insert(data.end(), chain.begin(), chain.end());
    }
    Bytes macInput(header.begin(), header.end());
    macInput.insert(macInput.end(), data.begin(), data.end());
    Block mac = Mac(sessionKey, macInput);
    data.insert(data.end(), mac.begin(), mac.end());
    SecureWipe(padded.data(), padded.size());
    return data;
}

Block ResponseMac(const Block& sessionKey, uint32_t counter, uint8_t cla, uint8_t ins) {
    Block header = HeaderBlock(counter, cla, ins);
    Block answer{};
    answer[0] = 0x90;
    answer[1] = 0x00;
    answer[2] = 0x80;
    return Mac(sessionKey, Concat(header, answer));
}

void Wipe(Block& block) {
    SecureWipe(block.data(), block.size());
}

Bytes CommandApdu(uint8_t cla, uint8_t ins, const Bytes& data, bool expectData) {
    Bytes apdu = {cla, ins, 0x00, 0x00};
    if (!data.empty()) {
        apdu.push_back(static_cast<uint8_t>(data.size()));
        apdu.insert(apdu.end(), data.begin(), data.end());
    }
    if (expectData) apdu.push_back(0x00);
    return apdu;
}
