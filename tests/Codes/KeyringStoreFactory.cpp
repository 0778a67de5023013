/*
 * Gives the tests a store kept in the session's own keyring.
 */
#include "StoreFactory.h"

#include "Platform/LibsecretStore.h"

std::unique_ptr<SecretStore> StoreFactory::make()
{
    return std::make_unique<LibsecretStore>();
}
