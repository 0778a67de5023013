#pragma once

#include "Base/SecretStore.h"

#include <memory>

// The secret store that the login-code store tests run against: each test program links one
// factory, the in-memory double or the session's keyring.
namespace StoreFactory {
std::unique_ptr<SecretStore> make();
}
