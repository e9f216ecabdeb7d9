#pragma once
// The remote directory whose rows 远程文件框 shows, kept with the rows: every command on those
// rows (delete, download, download-all, rename, open) joins their captions to this directory,
// never to the text of FTP目录框, which the user may have typed into or a listing may already
// have changed. While a listing that will replace the rows is under way (from the click that
// asks for it until its rows are in the list or it gave up), row commands are refused with a
// message, so a command never joins old rows to a new directory.
//
// Threads: any. Listings start and end on workers and on the user-interface thread; the rows
// and their directory change together in one step of the user-interface thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "ui/dialogs.h"
#include "ui/edit_box.h"

namespace lumaro::ftp {

inline constexpr std::string_view kListingUnderWayText = "正在读取远程目录，请稍候再试";

class ListedDirectory {
public:
    // `box` is FTP目录框: rows that no listing made (none has filled the list yet) belong to
    // the directory it names. `dialogs` shows the refusal.
    ListedDirectory(const ui::EditBox& box, ui::Dialogs& dialogs)
        : m_box(box), m_dialogs(dialogs) {}

    // A listing that will replace the rows is asked for; each call is matched by one
    // listingEnded(), whether the listing filled the list or not.
    void listingStarted();
    void listingEnded();
    bool listingUnderWay() const;

    // The rows now shown were listed from `directory` (the FTP目录框 text the listing read),
    // or the list was emptied (disconnect). Each call makes a new set of rows.
    void rowsListedFrom(std::string directory);
    void rowsCleared();

    // For a command on the rows: their directory as listed, or nothing (after the message box
    // "正在读取远程目录，请稍候再试") while a listing is under way.
    std::optional<std::string> directoryForRowCommand();

    // Raised by every new set of rows: a run removes or adds a row only while the list still
    // shows the set it started from.
    std::uint64_t rowsGeneration() const;
    // The directory of the rows now shown, nothing while none was listed.
    std::optional<std::string> shownDirectory() const;

    // Marks one listing as under way for as long as it lives.
    class Mark {
    public:
        explicit Mark(ListedDirectory& listed) : m_listed(listed) { m_listed.listingStarted(); }
        ~Mark() { m_listed.listingEnded(); }
        Mark(const Mark&) = delete;
        Mark& operator=(const Mark&) = delete;

    private:
        ListedDirectory& m_listed;
    };

private:
    const ui::EditBox& m_box;
    ui::Dialogs& m_dialogs;
    mutable std::mutex m_mutex;  // guards the members below; never held while a control is used
    int m_listingsUnderWay = 0;
    std::optional<std::string> m_directory;  // nothing until a listing filled the list
    std::uint64_t m_generation = 0;
};

}  // namespace lumaro::ftp
