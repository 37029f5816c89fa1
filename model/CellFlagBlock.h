// The flag records of a grid's cells, held compactly: a record's face and masked words are 0 or 1
// and its state 0..2, so nine bits of one 16-bit word hold it whole, a sixteenth of the record.
// A model of ten million cells so keeps 20 MB of flags instead of 320 MB, which a fresh grid
// would otherwise fault in page by page before the classification rewrites every record anyway.
// A face or masked word other than 0 is kept as 1.
#pragma once

#include "model/CellBlocks.h"
#include "model/GridCellFlags.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class CCellFlagBlock
{
public:
    using Word = uint16_t;
    static constexpr Word kStateBits = 0x3;
    static constexpr Word kFaceUp = 1u << 2;
    static constexpr Word kFaceDown = 1u << 3;
    static constexpr Word kFaceJMinus = 1u << 4;
    static constexpr Word kFaceJPlus = 1u << 5;
    static constexpr Word kFaceIMinus = 1u << 6;
    static constexpr Word kFaceIPlus = 1u << 7;
    static constexpr Word kMasked = 1u << 8;

    static Word Pack(const CGridCellFlags& f)
    {
        auto bit = [](int32_t word, Word b) { return word != 0 ? b : Word{0}; };
        return static_cast<Word>((static_cast<Word>(f.state) & kStateBits) | bit(f.faceUp, kFaceUp) |
                                 bit(f.faceDown, kFaceDown) | bit(f.faceJMinus, kFaceJMinus) |
                                 bit(f.faceJPlus, kFaceJPlus) | bit(f.faceIMinus, kFaceIMinus) |
                                 bit(f.faceIPlus, kFaceIPlus) | bit(f.masked, kMasked));
    }
    static CGridCellFlags Unpack(Word w)
    {
        auto word = [w](Word b) { return (w & b) != 0 ? int32_t{1} : int32_t{0}; };
        return {static_cast<int32_t>(w & kStateBits),
                word(kFaceUp),
                word(kFaceDown),
                word(kFaceJMinus),
                word(kFaceJPlus),
                word(kFaceIMinus),
                word(kFaceIPlus),
                word(kMasked)};
    }

    size_t size() const { return m_words.size(); }
    // `count` records, all 0. Throws std::bad_alloc.
    void Reset(size_t count)
    {
        if (m_words.size() != count) {
            // Made before the old block goes, so that a block memory cannot hold leaves this one
            // as it was (std::bad_alloc); at two bytes a cell holding both for a moment is cheap.
            CellBlock<Word> words(count);
            m_words.swap(words);
        }
        FillOnEveryCore(m_words.data(), m_words.size(), Word{0});
    }
    // Gives the memory back.
    void Release()
    {
        m_words.clear();
        m_words.shrink_to_fit();
    }

    CGridCellFlags Get(size_t c) const { return Unpack(m_words[c]); }
    void Set(size_t c, const CGridCellFlags& f) { m_words[c] = Pack(f); }
    int32_t Masked(size_t c) const { return (m_words[c] & kMasked) != 0 ? 1 : 0; }
    void SetMasked(size_t c, int32_t word)
    {
        m_words[c] = static_cast<Word>(word != 0 ? (m_words[c] | kMasked) : (m_words[c] & ~kMasked));
    }
    Word* Words() { return m_words.data(); }
    const Word* Words() const { return m_words.data(); }

private:
    CellBlock<Word> m_words;
};
