// Writing of generated sources, shared by the build-time tools.
#pragma once

#include <cstdio>
#include <string>

// Writes text to path through a temporary file and a rename, so a failed run
// leaves no half file. A file that already holds the text is left alone, so
// what includes it is not rebuilt. Returns false (after a message) on error.
inline bool WriteGeneratedFile(const std::string &path, const std::string &text)
{
    if (FILE *old = std::fopen(path.c_str(), "rb")) {
        std::string have;
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, old)) > 0)
            have.append(buf, n);
        std::fclose(old);
        if (have == text)
            return true;
    }
    std::string tmp = path + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::perror(tmp.c_str());
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = (std::fclose(f) == 0) && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        ok = false;
    }
    if (!ok)
        std::remove(tmp.c_str());
    return ok;
}
