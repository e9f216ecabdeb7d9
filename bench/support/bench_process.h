#pragma once
// The whole program on the real Qt window (offscreen), built as main.cpp builds it, its
// settings and temporary files in folders of the benchmark's own.
#include <filesystem>

#include "frame/process.h"
#include "platform/filesystem/native_path.h"
#include "platform/threads/workers.h"
#include "ui/qt/window_system.h"

namespace lumaro::bench {

struct BenchProgram {
    BenchProgram(const std::filesystem::path& settingsDirectory,
                 const std::filesystem::path& temporaryDirectory)
        : process(windows, workers,
                  frame::folderOptions(filesystem::fromNativeName(settingsDirectory.string()),
                                       filesystem::fromNativeName(temporaryDirectory.string()))) {}

    ui::qt::WindowSystem windows;
    platform::DetachedWorkers workers;
    frame::Process process;
};

}  // namespace lumaro::bench
