// The modification time of a remote file, from MDTM or from MLST's facts, as servers give it.

#include <gtest/gtest.h>

#include "platform/ftp_session/file_stamp.h"

namespace lumaro::ftp_session {
namespace {

using Time = std::optional<std::string>;

TEST(FileStamp, MdtmGivesATimeOnlyAfter213) {
    struct Case {
        FtpReply reply;
        Time time;
    };
    const Case cases[] = {
        {{213, {"213 20240101123456"}}, "20240101123456"},
        {{213, {"213 20240101123456.123"}}, "20240101123456.123"},  // pyftpdlib-style fraction
        {{213, {"213 20240101123456  "}}, "20240101123456"},
        {{213, {"213 2024010112345"}}, std::nullopt},
        {{213, {"213 20240101123456."}}, std::nullopt},
        {{213, {"213 2024-01-01 12:34"}}, std::nullopt},
        {{213, {"213-20240101123456", "213 End"}}, std::nullopt},
        {{550, {"550 Could not get file modification time."}}, std::nullopt},
    };
    for (const Case& c : cases) {
        // joined() puts the whole reply into the failure message, so a failing case can be told
        // apart from the others.
        EXPECT_EQ(parseMdtmReply(c.reply), c.time) << c.reply.joined();
    }
}

TEST(FileStamp, MlstGivesTheModifyFact) {
    struct Case {
        FtpReply reply;
        Time time;
    };
    const Case cases[] = {
        {{250,
          {"250-Listing /a.txt", " type=file;size=5;modify=20240101000000; /a.txt", "250 End."}},
         "20240101000000"},
        {{250, {"250-Listing a", " Type=file;Modify=20231231235959.5;Size=5; a b;c", "250 End"}},
         "20231231235959.5"},
        // A name that looks like a fact is not one.
        {{250, {"250-Listing", " type=file;size=5; modify=20240101000000;", "250 End"}},
         std::nullopt},
        {{250, {"250-Listing", " type=file;size=5; /a", "250 End"}}, std::nullopt},
        {{250, {"250 type=file;modify=20240101000000; /a"}}, std::nullopt},
        {{550, {"550 No such file."}}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseMlstModify(c.reply), c.time) << c.reply.joined();
    }
}

}  // namespace
}  // namespace lumaro::ftp_session
