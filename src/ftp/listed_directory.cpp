/*
 * Keeps three things under one mutex: a count of listings under way, the directory of the rows now
 * shown, and a generation number. rowsListedFrom and rowsCleared raise the generation with each
 * new set of rows. directoryForRowCommand is what row commands call: it refuses while the count is
 * above zero, and otherwise gives the listed directory or, before any listing, the box text.
 */
#include "ftp/listed_directory.h"

#include "app/message_caption.h"
#include "platform/threads/held_locks.h"

namespace lumaro::ftp {

using platform::MarkedLock;

void ListedDirectory::listingStarted() {
    MarkedLock lock(m_mutex);
    ++m_listingsUnderWay;
}

void ListedDirectory::listingEnded() {
    MarkedLock lock(m_mutex);
    // An unmatched end leaves the count at zero rather than making it negative.
    if (m_listingsUnderWay > 0) {
        --m_listingsUnderWay;
    }
}

bool ListedDirectory::listingUnderWay() const {
    MarkedLock lock(m_mutex);
    return m_listingsUnderWay > 0;
}

void ListedDirectory::rowsListedFrom(std::string directory) {
    MarkedLock lock(m_mutex);
    m_directory = std::move(directory);
    ++m_generation;
}

void ListedDirectory::rowsCleared() {
    MarkedLock lock(m_mutex);
    m_directory.reset();
    ++m_generation;
}

std::optional<std::string> ListedDirectory::directoryForRowCommand() {
    std::optional<std::string> directory;
    bool underWay = false;
    {
        // The state is copied under the lock, and the lock is released before the message box or
        // the edit box is touched.
        MarkedLock lock(m_mutex);
        underWay = m_listingsUnderWay > 0;
        directory = m_directory;
    }
    if (underWay) {
        m_dialogs.messageBox(std::string(app::kMessageCaption), std::string(kListingUnderWayText),
                             ui::MessageIcon::None);
        return std::nullopt;
    }
    return directory ? directory : std::optional<std::string>(m_box.text());
}

std::uint64_t ListedDirectory::rowsGeneration() const {
    MarkedLock lock(m_mutex);
    return m_generation;
}

std::optional<std::string> ListedDirectory::shownDirectory() const {
    MarkedLock lock(m_mutex);
    return m_directory;
}

}  // namespace lumaro::ftp
