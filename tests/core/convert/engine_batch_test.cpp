/*
 * Runs the same five-file batch through Traiter twice, once with one file in flight and once with
 * three, each time into a fresh web folder, and compares the results. Each run's copies are read
 * back in the order TabAttach lists them. Each copy becomes its name relative to the folder
 * followed by its bytes, so the two runs can differ only in order, names or contents.
 */
#include <gtest/gtest.h>

#include "core/app/app_state.h"
#include "core/convert/batch.h"
#include "test_support.h"

using namespace ambrelo::convert;
using ambrelo::test::TempDir;

// With the real engine, preparing several files at once gives byte for byte
// the copies of a one-at-a-time run, under the same names.
TEST(EnginePipeline, FilesInFlightGiveTheSameCopies) {
    TempDir dir;
    const std::vector<std::string> names = {"a.jpg", "b.png", "c.jpg", "d.tif", "e.jpg"};
    const char* patterns[] = {"gradient:red-blue", "gradient:green-yellow", "gradient:blue-orange", "xc:#204060",
                              "gradient:white-black"};
    // All five sources are 1300 x 1100, so the shorter side is above 1000 and every copy goes
    // through resizing rather than passing through at its own size.
    for (std::size_t i = 0; i < names.size(); ++i) ambrelo::test::makeImage(dir / names[i], 1300, 1100, patterns[i]);

    std::vector<std::vector<std::string>> copies;
    for (unsigned inFlight : {1U, 3U}) {
        TempDir web;
        ambrelo::app::AppState state;
        for (const std::string& name : names) state.TabDropped.push_back(dir / name);
        state.WebDir = web.path();
        state.IsBusy = true;
        const BatchSummary summary = Traiter(state, {}, nullptr, {.inFlight = inFlight});
        EXPECT_EQ(summary.converted(), names.size());
        std::vector<std::string> run;
        for (const std::string& copy : state.TabAttach.snapshot()) {
            // Cutting off the folder prefix gives entries such as "b_web.jpg:" followed by the
            // bytes, so the two runs' different temporary folders do not make equal copies look
            // different.
            run.push_back(copy.substr(web.path().size()) + ":" + ambrelo::test::readFile(copy));
        }
        copies.push_back(run);
    }
    ASSERT_EQ(copies[0].size(), names.size());
    EXPECT_TRUE(copies[0] == copies[1]);
    // The second dropped file, b.png, comes out second and as a JPEG copy named b_web.jpg, so
    // TabAttach keeps the drop order.
    EXPECT_EQ(copies[0][1].substr(0, 10), "b_web.jpg:");
}
