#include "Tavio/Shell/CodesCheck.h"

#include "Codes/OTPKeychain.h"

using namespace Qt::StringLiterals;

namespace CodesCheck {

int run(SecretStore& store, std::FILE* out)
{
    QString line;
    int status = 0;
    try {
        // Every item of the service counts, readable or not, as the listing gives them.
        const qsizetype count = store.entries(OTPKeychain::service()).size();
        line = u"codes: ok, %1 compte(s)"_s.arg(count);
    } catch (const SecretStoreFailure& failure) {
        line = u"codes: Keychain "_s + OTPKeychainError(failure).description();
        status = 1;
    }
    std::fputs((line + u'\n').toUtf8().constData(), out);
    std::fflush(out);
    return status;
}

} // namespace CodesCheck
