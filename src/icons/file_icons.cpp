/*
 * Picks an icon index for a list entry. Folders and dotless names get the folder icon, and then
 * the extension table decides. A shortcut whose target ends in txt gets the graphic icon. Bare
 * remote names stop at a fallback by extension. A local file either has its first icon written to
 * a temporary .ico file and loaded, or gets the desktop's rendered picture once per extension;
 * either way the picture joins the local icon list, whose index is returned.
 */
#include "icons/file_icons.h"

#include <unistd.h>

#include "app/path_rules.h"
#include "icons/bmp_image.h"
#include "icons/file_type_table.h"
#include "platform/filesystem/attributes.h"
#include "platform/filesystem/file_operations.h"
#include "platform/shell/icon_extraction.h"
#include "platform/shell/icon_file_loader.h"
#include "platform/shell/render_file_icon.h"
#include "platform/shell/shortcut_target.h"
#include "platform/text/gb_text.h"
#include "platform/threads/held_locks.h"

namespace lumaro::icons {

namespace {

constexpr int kIconSide = 32;

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

int fallbackIndex(std::string_view extension) {
    // Only the lower-case "exe" counts here; "EXE" gets the plain file picture.
    return extension == "exe" ? kApplicationIcon : kOtherFileIcon;
}

std::string extensionOf(std::string_view name) {
    // Keeps the dot: "a.tar.gz" gives ".gz", and a name with no dot gives an empty string.
    const int dot = text::findLastChar(name, '.');
    return dot == -1 ? std::string() : std::string(name.substr(static_cast<std::size_t>(dot)));
}

}  // namespace

IconServices shellIconServices() {
    // Each lambda wraps one platform/shell call; the loader and renderer are asked for 32 by 32
    // pictures, the renderer over black.
    return IconServices{
        [](std::string_view path) { return shell::shortcutTarget(path); },
        [](std::string_view source, std::string_view ico) {
            return shell::writeFirstIcon(source, ico);
        },
        [](std::string_view ico) -> std::optional<ui::Image> {
            const auto picture = shell::loadFirstIcon(ico, kIconSide, kIconSide);
            return picture ? std::optional<ui::Image>(*picture) : std::nullopt;
        },
        [](std::string_view path) {
            return shell::renderFileIcon(path, kIconSide, kIconSide, shell::kBlack);
        },
    };
}

FileIcons::FileIcons(ui::ListView& localList, std::string temporaryDirectory, IconServices services)
    : m_localIcons(localList),
      m_temporaryDirectory(std::move(temporaryDirectory)),
      m_services(std::move(services)) {}

int FileIcons::iconIndexFor(std::string_view text, bool bareName) {
    if (filesystem::isPlainDirectory(text)) {
        return kFolderIcon;
    }
    // A text with no dot anywhere, not even in a directory of its path, is taken for a folder.
    if (text::findFirstChar(text, '.') == -1) {
        return kFolderIcon;
    }
    std::string name(text);
    if (!bareName) {
        std::string directory;
        // Only the last path part is kept in name, so a dot in a directory does not become the
        // extension.
        app::splitPath(text, name, directory, app::kLocalSeparator);
    }
    const std::string extension = extensionOf(name);
    if (const auto index = tableIndexFor(extension)) {
        return *index;
    }
    if (endsWith(text, ".lnk") && m_services.shortcutTarget) {
        const std::string target = m_services.shortcutTarget(text);
        // Compares the target's last three characters ignoring case, so "a.TXT" and even "atxt"
        // match.
        if (target.size() >= 3 && text::asciiLower(target.substr(target.size() - 3)) == "txt") {
            return kGraphicIcon;
        }
    }
    if (bareName) {
        return fallbackIndex(extension);
    }
    // Extensions that holdsIcons accepts give each file its own first icon; the others share one
    // rendered picture per extension. A negative index from either means failure.
    const int index =
        holdsIcons(extension) ? extractedIcon(text) : renderedIconOfType(text, extension);
    return index >= 0 ? index : fallbackIndex(extension);
}

int FileIcons::iconIndexForAbsentName(std::string_view name) const {
    if (text::findFirstChar(name, '.') == -1) {
        return kFolderIcon;
    }
    const std::string extension = extensionOf(name);
    const auto index = tableIndexFor(extension);
    return index ? *index : fallbackIndex(extension);
}

int FileIcons::extractedIcon(std::string_view path) {
    if (!m_services.writeFirstIcon || !m_services.loadIcon32) {
        return -1;
    }
    const std::string icoPath = temporaryIconPath();
    if (!m_services.writeFirstIcon(path, icoPath)) {
        filesystem::deleteFile(icoPath);  // a half-written file goes as well
        return -1;
    }
    const std::optional<ui::Image> image = m_services.loadIcon32(icoPath);
    // Removed whether or not its icon loaded.
    filesystem::deleteFile(icoPath);
    return image ? m_localIcons.indexFor(*image) : -1;
}

// The desktop draws files of one extension with one picture, so the picture is rendered once
// per extension (letter case ignored) and its index reused: asking the desktop for every file of
// a folder of 100 000 would cost far more than listing it.
int FileIcons::renderedIconOfType(std::string_view path, const std::string& extension) {
    // The cache key ignores case, so ".JPG" and ".jpg" share one picture.
    const std::string key = text::asciiLower(extension);
    {
        platform::MarkedLock lock(m_renderedMutex);
        if (const auto found = m_renderedByExtension.find(key);
            found != m_renderedByExtension.end()) {
            return found->second;
        }
    }
    // Rendered with the lock released, so two calls for one new extension may both render; emplace
    // keeps the index stored first.
    const int index = renderedIcon(path);
    // Failures are not cached, so a later file of that extension tries again.
    if (index >= 0) {
        platform::MarkedLock lock(m_renderedMutex);
        m_renderedByExtension.emplace(key, index);
    }
    return index;
}

int FileIcons::renderedIcon(std::string_view path) {
    if (!m_services.renderIconBmp32OnBlack) {
        return -1;
    }
    const std::optional<ui::Image> image =
        decodeKeyedBmp(m_services.renderIconBmp32OnBlack(path), kIconSide, kIconSide);
    return image ? m_localIcons.indexFor(*image) : -1;
}

// Each call writes its own file, so overlapping lookups never read each other's icon; the
// name still ends in "tubiao.ico".
std::string FileIcons::temporaryIconPath() {
    // The atomic counter and the process id make each name distinct: call 3 in process 4100 gives
    // "lumaro-4100-3-tubiao.ico".
    const unsigned long long number = ++m_temporaryCounter;
    return app::withTrailingSeparator(m_temporaryDirectory, app::kLocalSeparator) + "lumaro-" +
           std::to_string(::getpid()) + "-" + std::to_string(number) + "-tubiao.ico";
}

}  // namespace lumaro::icons
