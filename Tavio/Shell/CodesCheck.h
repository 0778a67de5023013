#pragma once

#include <cstdio>

class SecretStore;

// The probe of the login-code items ("--codes-check"): it lists them, without their secrets,
// and prints one line.
namespace CodesCheck {
// Prints "codes: ok, <n> compte(s)" with the number of items of the codes service and gives 0;
// when the store cannot list, prints "codes: Keychain " and the failure's French text and
// gives 1. The line goes to out, followed by a line feed.
int run(SecretStore& store, std::FILE* out);
} // namespace CodesCheck
