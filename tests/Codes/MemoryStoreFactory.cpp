/*
 * Gives the tests a store kept in this process's memory.
 */
#include "StoreFactory.h"

#include "support/MemorySecretStore.h"

std::unique_ptr<SecretStore> StoreFactory::make()
{
    return std::make_unique<MemorySecretStore>();
}
