/*
 * Makes a uniquely named folder under the system temporary directory for one test and deletes it,
 * with everything in it, when the owning TempDir is destroyed. Before deleting, it gives the owner
 * back full rights down the tree so that read-only folders cannot block removal. Free helpers
 * write and read whole files in binary mode and build byte strings that repeat for the same seed.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lumaro::test {

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp fills in the six X's of the buffer in place, so m_path is taken from pattern only
    // after the call succeeds.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

namespace {

// Gives the owner full rights on `dir` and every folder below it, so that folders a test made
// read-only (or unreadable) can be emptied and removed. Symbolic links are not followed.
void makeTreeRemovable(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Rights are added before the folder is listed so that an unreadable folder can still be
    // entered. Errors go to ignored so the destructor never throws.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::directory_iterator(dir, ignored)) {
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
            makeTreeRemovable(entry.path());
        }
    }
}

}  // namespace

TempDir::~TempDir() {
    makeTreeRemovable(m_path);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::makeSubdir(const std::string& name) const {
    const std::filesystem::path dir = m_path / name;
    std::error_code error;
    // create_directory also returns false when the folder already exists, so an existing name
    // throws as well.
    if (!std::filesystem::create_directory(dir, error)) {
        throw std::runtime_error("cannot create folder " + dir.string());
    }
    return dir.string();
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string readFile(const std::filesystem::path& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    if (ok) {
        *ok = static_cast<bool>(in);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string patternBytes(std::size_t size, unsigned seed) {
    std::string out(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = static_cast<char>(x & 0xff);
    }
    return out;
}

}  // namespace lumaro::test
