#pragma once
// The whole program on the real Qt window (offscreen), as main.cpp builds it: the state wired,
// its settings and temporary files in folders of the benchmark's own.
#include <filesystem>
#include <string>

#include "app/frame/main_window_wiring.h"
#include "app/frame/process_state.h"
#include "platform/threads/workers.h"
#include "ui/qt/window_system.h"

namespace lumaro::bench {

inline frame::ProcessOptions benchOptions(const std::filesystem::path& settingsDirectory,
                                          const std::filesystem::path& temporaryDirectory) {
    frame::ProcessOptions options;
    options.settingsDirectory = settingsDirectory.string();
    options.temporaryDirectory = temporaryDirectory.string();
    options.openWithShell = [](const std::string&) {};
    return options;
}

struct BenchProcess {
    BenchProcess(const std::filesystem::path& settingsDirectory,
                 const std::filesystem::path& temporaryDirectory)
        : state(windows, workers, benchOptions(settingsDirectory, temporaryDirectory)) {
        frame::wireMainWindow(state);
    }

    ui::qt::WindowSystem windows;
    platform::DetachedWorkers workers;
    frame::ProcessState state;
};

}  // namespace lumaro::bench
