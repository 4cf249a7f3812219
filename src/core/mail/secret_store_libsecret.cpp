/*
 * Keeps the SMTP password in the Secret Service through libsecret's blocking calls, under a schema
 * whose attributes are the server and the user. Each call waits for the keyring's answer.
 * errorFrom sorts any error into unreachable or failed and frees the GError. Built only off
 * Windows.
 */
#ifndef _WIN32

#include <libsecret/secret.h>

#include "core/mail/secret_store.h"

namespace ambrelo::mail {

namespace {

const SecretSchema* smtpSchema() {
    // Built once, on the first call, by a static initializer. The attribute slots left zeroed end
    // libsecret's attribute list after user.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.brevano.Ambrelo.Smtp";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// A missing session bus or keyring service means "keep it for the run";
// anything else is the keyring's own failure.
Error errorFrom(GError* error) {
    // D-Bus and I/O errors mean no session bus or keyring service was reached; errors from any
    // other domain come from the keyring itself.
    const bool unreachable = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR;
    Error out = makeError(unreachable ? kSecretStoreUnavailable : kSecretStoreFailed,
                          error->message ? error->message : "keyring error");
    g_error_free(error);
    return out;
}

class LibsecretStore : public SecretStore {
public:
    Result<void> store(const SecretKey& key, const std::string& password) override {
        GError* error = nullptr;
        const std::string label = "Ambrelo : mot de passe SMTP de " + key.user + " sur " + key.server;
        // The attribute pairs match the schema and end with nullptr, as the variadic call
        // requires; the label is only what the keyring shows to the user.
        secret_password_store_sync(smtpSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   password.c_str(), nullptr, &error, "server", key.server.c_str(),
                                   "user", key.user.c_str(), nullptr);
        if (error) return errorFrom(error);
        return {};
    }

    Result<std::optional<std::string>> lookup(const SecretKey& key) override {
        GError* error = nullptr;
        gchar* password = secret_password_lookup_sync(smtpSchema(), nullptr, &error, "server",
                                                      key.server.c_str(), "user", key.user.c_str(),
                                                      nullptr);
        if (error) return errorFrom(error);
        // No error and no password means nothing is stored for this server and user, which is
        // returned as an empty optional rather than as an error.
        if (!password) return std::optional<std::string>();
        std::optional<std::string> found(password);
        secret_password_free(password);  // wipes the copy libsecret made
        return found;
    }

    Result<void> erase(const SecretKey& key) override {
        GError* error = nullptr;
        // Success is judged only by the absence of an error, so erase succeeds whether or not an
        // entry was removed.
        secret_password_clear_sync(smtpSchema(), nullptr, &error, "server", key.server.c_str(),
                                   "user", key.user.c_str(), nullptr);
        if (error) return errorFrom(error);
        return {};
    }
};

}  // namespace

std::unique_ptr<SecretStore> makeSystemSecretStore() { return std::make_unique<LibsecretStore>(); }

}  // namespace ambrelo::mail

#endif
