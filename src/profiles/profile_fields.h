#pragma once
// The fields of a server profile, in the order the record operations take their values, with
// their widths in GB18030 bytes (the input limits of the server-management window): the five
// every profile file has, and the protocol that files made since SFTP came carry as a sixth.
#include <array>

#include "profiles/field_definition.h"

namespace lumaro::profiles {

inline constexpr const char* kFieldName = "服务器名";
inline constexpr const char* kFieldAddress = "IP";
inline constexpr const char* kFieldPort = "端口";
inline constexpr const char* kFieldUser = "用户名";
inline constexpr const char* kFieldPassword = "密码";
inline constexpr const char* kFieldProtocol = "协议";

struct ProfileField {
    const char* name;
    int width;
};

inline constexpr std::array<ProfileField, 5> kProfileFields{{
    {kFieldName, 60},
    {kFieldAddress, 20},
    {kFieldPort, 12},
    {kFieldUser, 26},
    {kFieldPassword, 20},
}};

inline constexpr int kNameWidth = kProfileFields[0].width;

// "FTP" or "SFTP". A file written before this field existed has no such column: its servers
// are FTP, and the field is added to the file when a server of it is first saved as SFTP.
inline constexpr ProfileField kProtocolField{kFieldProtocol, 8};
inline constexpr const char* kProtocolFtp = "FTP";
inline constexpr const char* kProtocolSftp = "SFTP";

}  // namespace lumaro::profiles
