// Fixtures of the EEPROM image and settings tests: a unit root the image
// files live in, watching the image file from outside, building images.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit_root_fixture.h"

// Counts completed image writes: renames of a file onto the current image
// file name in the config folder, seen with inotify.
class ImageWriteWatch {
  public:
    explicit ImageWriteWatch(const std::string &folder);
    ~ImageWriteWatch();
    ImageWriteWatch(const ImageWriteWatch &) = delete;
    ImageWriteWatch &operator=(const ImageWriteWatch &) = delete;

    // Events so far on the current image name (IN_MOVED_TO) and on the
    // temporary file (IN_CREATE), after waiting up to timeoutMs for the
    // moves to reach `atLeast`.
    int Moves(int atLeast = 0, int timeoutMs = 0);
    int Creates();

  private:
    void drain(int timeoutMs);
    int m_fd = -1;
    int m_moves = 0;
    int m_creates = 0;
};

// A test with its own unit root, UNIT_ROOT pointing at it for the test's
// duration; the EEPROM writer is stopped at the end.
class EepromRootTest : public ::testing::Test {
  protected:
    UnitRootDir root;

    void SetUp() override;
    void TearDown() override;

    static std::string ConfigFolder() { return "/app/data/config"; }
    static std::string CurrentName();  // "/app/data/config/<program>-eeprom.dat"
    static std::string OldName();      // ... ".old"
    static std::string NewName();      // ... ".new", the writer's temporary file

  private:
    std::string m_savedRoot;
    bool m_hadRoot = false;
};

// 32768 bytes of `fill` with a tag at the start, to tell images apart.
std::vector<unsigned char> TaggedImage(unsigned char tag, unsigned char fill = 0x5A);
std::string AsString(const std::vector<unsigned char> &bytes);
std::vector<unsigned char> AsBytes(const std::string &s);

// A 32768-byte image whose first 400 bytes are the default settings with the
// given layout identifier, counter and log number, and a CRC word that is
// right (or wrong when `goodCrc` is false); 0xFF after the block.
std::vector<unsigned char> SettingsImage(unsigned counter, unsigned logNumber, bool goodCrc = true,
                                         unsigned uniqId = 0x3048483Cu);
