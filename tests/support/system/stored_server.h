#pragma once
// The server a test's program is to connect to, stored as the server manager stores the
// user's pick: its connection string under "IP信息" in the program's settings file.

#include <cstdint>
#include <string>

namespace lumaro::test {

// `settingsFolder` is the folder of the settings file as SettingsFile takes it (the system's
// text); the server listens on 127.0.0.1 at `port`.
void storeServer(const std::string& settingsFolder, const std::string& name, std::uint16_t port,
                 const std::string& user = "u", const std::string& password = "p");

}  // namespace lumaro::test
