/*
 * Reads the font files into memory once and hands out a table of pointers to them. The first
 * complete load is kept for the rest of the process, and later calls return the same table.
 */
#include "gfxtext_fonts.h"

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

namespace gfxtext {
namespace {

constexpr std::array<const char *, kNumSystemFonts> kFiles = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/beteckna/BetecknaGS.ttf",
    "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

std::array<std::vector<unsigned char>, kNumSystemFonts> m_data;
std::array<unsigned int, kNumSystemFonts> m_sizes;
std::array<FTF_FONT_DATA_T, kNumSystemFonts> m_table;
bool m_loaded = false;

}  // namespace

const FTF_FONT_DATA_T *SystemFonts()
{
    if (!m_loaded) {
        for (unsigned i = 0; i < kNumSystemFonts; ++i) {
            std::ifstream in(kFiles[i], std::ios::binary);
            if (!in) {
                // m_loaded is still false here, so the next call starts over from the first file.
                return nullptr;
            }
            m_data[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            m_sizes[i] = static_cast<unsigned int>(m_data[i].size());
            // The entry points into m_data and m_sizes, so neither may change once the table is
            // handed out.
            m_table[i] = {m_data[i].data(), &m_sizes[i], FTF_RENDER_TYPE_ALPHABLEND};
        }
        m_loaded = true;
    }
    return m_table.data();
}

}  // namespace gfxtext
