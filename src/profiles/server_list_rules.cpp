/*
 * Pure helpers for the server-management window: reading names from the legacy list, clamping a
 * remembered selection, mapping protocols to and from their stored text, following the port to a
 * picked protocol, and deciding whether connection values can be stored. None of them keeps state.
 */
#include "profiles/server_list_rules.h"

#include <algorithm>

#include "platform/text/gb_text.h"
#include "platform/text/number_format.h"
#include "profiles/profile_fields.h"

namespace lumaro::profiles {

std::vector<std::string> legacyServerNames(std::string_view legacyList) {
    const std::vector<std::string> pieces = text::splitOnChar(legacyList, '|');
    std::vector<std::string> names;
    // Takes every third piece from index 0: "a|1|x|b|2|y" gives a and b.
    for (std::size_t i = 0; i < pieces.size(); i += 3) {
        names.push_back(pieces[i]);
    }
    return names;
}

int rememberedSelection(std::string_view remembered, int itemCount) {
    const std::int64_t position = text::leadingInteger(remembered);
    // With 3 items, "9" gives 2, "-5" gives -1 (nothing selected) and "1" gives 1.
    return static_cast<int>(std::clamp<std::int64_t>(position, -1, itemCount - 1));
}

ftp_session::Protocol protocolOfStoredText(std::string_view stored) {
    return text::equalsIgnoreCase(stored, kProtocolSftp) ? ftp_session::Protocol::Sftp
                                                         : ftp_session::Protocol::Ftp;
}

const char* storedTextOfProtocol(ftp_session::Protocol protocol) {
    return protocol == ftp_session::Protocol::Sftp ? kProtocolSftp : kProtocolFtp;
}

std::string portAfterProtocolPick(const std::string& port, ftp_session::Protocol picked) {
    const ftp_session::Protocol other = picked == ftp_session::Protocol::Sftp
                                            ? ftp_session::Protocol::Ftp
                                            : ftp_session::Protocol::Sftp;
    // Only the exact text of the other protocol's default port is replaced; any other text, such
    // as the same number with a leading zero, stays as it is.
    return port == std::to_string(ftp_session::defaultPort(other))
               ? std::to_string(ftp_session::defaultPort(picked))
               : port;
}

const char* connectionRefusal(const ftp::ConnectionFields& fields) {
    // The separator test comes first, so values holding both a "|" and a line break get the
    // separator message.
    if (!ftp::fitsConnectionString(fields)) {
        return kSeparatorInConnectionText;
    }
    for (const std::string* value :
         {&fields.name, &fields.host, &fields.port, &fields.user, &fields.password}) {
        if (value->find_first_of("\r\n") != std::string::npos) {
            return kLineBreakInConnectionText;
        }
    }
    return nullptr;
}

}  // namespace lumaro::profiles
