// The host nonce of an authentication, from the system's random source.
#pragma once

#include "tokenlib/secure_channel.h"

// 16 random bytes. Throws when the system has no random source to give.
Block HostNonce();

// Tests replace the source (e.g. with one that throws); nullptr restores the system's.
using NonceSource = Block (*)();
void SetNonceSourceForTesting(NonceSource source);
