#include "ftp/download_temp_path.h"

namespace lumaro::ftp {

std::string downloadTempStem(std::string_view finalPath) {
    return std::string(finalPath) + ".lumaro-part";
}

std::string downloadTempPath(std::string_view finalPath, std::string_view unique) {
    return downloadTempStem(finalPath) + "-" + std::string(unique);
}

}  // namespace lumaro::ftp
