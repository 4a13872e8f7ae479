#pragma once
// The frame of a story about one desk that starts programs: the desk's
// process and window, and the log the probe writes for each start, which the
// desk passes on to what it starts through QUARVEL_PROBE_LOG. Whatever the
// story left running ends with it.

#include <gtest/gtest.h>

#include <string>

#include "Driver.h"

namespace e2e {

class DeskStory : public ::testing::Test, protected RunPlaces {
protected:
    // `logName`: the story's own log, in the output folder.
    explicit DeskStory(const char* logName) : probeLog(outDir + "\\" + logName) {}

    void TearDown() override {
        EndProbes();
        desk.terminate();
        SetEnvironmentVariableA("QUARVEL_PROBE_LOG", nullptr);
    }

    const std::string probeLog;
    Process desk;
    HWND form = nullptr;
};

}  // namespace e2e
