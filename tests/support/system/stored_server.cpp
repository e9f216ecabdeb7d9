/*
 * Stores one server entry in a program's settings folder: name, loopback address, port as text,
 * user and password are formatted into one connection string and written under kConnectionString.
 */
#include "support/system/stored_server.h"

#include "app/settings_file.h"
#include "ftp/connection_string.h"

namespace lumaro::test {

void storeServer(const std::string& settingsFolder, const std::string& name, std::uint16_t port,
                 const std::string& user, const std::string& password) {
    app::SettingsFile(settingsFolder)
        .write(
            app::settings_keys::kConnectionString,
            ftp::formatConnectionString({name, "127.0.0.1", std::to_string(port), user, password}));
}

}  // namespace lumaro::test
