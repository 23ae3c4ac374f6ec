/*
 * Builds deterministic CP932 text from weighted word groups, drawing every choice from a 32-bit
 * xorshift generator held in FState. Groups holds the UTF-8 words and their weights, and
 * Cp932Groups converts the words once, on first use, into vectors indexed the same way. AppendWord
 * picks a group by weight and then a word in it, using two Next values. Line and Lines only decide
 * when to stop appending, so the same seed and the same calls give the same bytes.
 */
#include "mixed_japanese_text.h"

#include "text/code_page.h"

#include <array>
#include <string_view>
#include <vector>

namespace {

struct WordGroup {
    // The seven weights add up to 100, so a draw of Next() % 100 always lands in one group.
    unsigned weight; // out of 100
    std::vector<std::string_view> words;
};

const std::array<WordGroup, 7>& Groups() {
    static const std::array<WordGroup, 7> groups = {{
        {34,
         {"これは", "ですが", "ありがとう", "ございます", "ばあい", "でしょう", "について",
          "がっこう", "ぱそこん", "ようやく", "ずっと", "みんなで", "ゞ", "を", "に", "は", "が",
          "の"}},
        {20,
         {"日本語", "変換", "文字列", "漢字", "今日", "東京都", "会議", "資料", "確認", "予定"}},
        {15,
         {"コンピュータ", "ソフトウェア", "データベース", "ヴァイオリン", "ガイド", "パスワード",
          "ヾ", "サーバー"}},
        {8, {"ｺﾝﾋﾟｭｰﾀ", "ﾃﾞｰﾀ", "ｶﾞｲﾄﾞ", "ﾊﾟｽﾜｰﾄﾞ", "ｳﾞｧｲｵﾘﾝ", "ﾜﾞ", "ｱｲｳｴｵ"}},
        {11, {"hello", "Velnor", "2024", "test-case", "A4", "OK", "PDF", "e-mail", "x=1;"}},
        {5, {"ＡＢＣ", "１２３", "ｗｏｒｌｄ", "ＰＤＦ", "ΑΒΓ", "Ⅲ", "＠＃"}},
        {7, {"、", "。", "「", "」", "・", "ー", "！", "？", "　", " ", "（", "）", "“", "”"}},
    }};
    return groups;
}

// The words in CP932, converted once.
const std::array<std::vector<std::string>, 7>& Cp932Groups() {
    // Index g here must match index g in Groups, because AppendWord reads weights from one array
    // and words from the other.
    static const std::array<std::vector<std::string>, 7> groups = [] {
        std::array<std::vector<std::string>, 7> converted;
        for (std::size_t g = 0; g < Groups().size(); ++g) {
            for (std::string_view word : Groups()[g].words)
                converted[g].push_back(AnsiFromUtf8(word));
        }
        return converted;
    }();
    return groups;
}

} // namespace

std::uint32_t MixedJapaneseText::Next() {
    // Xorshift shifts 13, 17 and 5 keep a nonzero state nonzero, and the constructor turns seed 0
    // into 1, so the sequence never sticks at zero.
    FState ^= FState << 13;
    FState ^= FState >> 17;
    FState ^= FState << 5;
    return FState;
}

void MixedJapaneseText::AppendWord(std::string& text) {
    unsigned pick = Next() % 100;
    for (std::size_t g = 0; g < Groups().size(); ++g) {
        // Draws are walked through the weights; pick 60 becomes 26 after the first group and 6
        // after the second, and 6 < 15 selects the katakana group.
        if (pick < Groups()[g].weight || g + 1 == Groups().size()) {
            const std::vector<std::string>& words = Cp932Groups()[g];
            text += words[Next() % words.size()];
            return;
        }
        pick -= Groups()[g].weight;
    }
}

std::string MixedJapaneseText::Line(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes)
        AppendWord(text);
    // The last word usually overshoots, so this cut can split a double-byte character.
    text.resize(bytes);
    return text;
}

std::string MixedJapaneseText::Lines(std::size_t bytes) {
    std::string text;
    // The extra room covers the final line and its line ending running past `bytes`.
    text.reserve(bytes + 400);
    while (text.size() < bytes) {
        // Gives 20 to 300 bytes of words, not counting the line ending.
        std::size_t length = 20 + Next() % 281;
        std::size_t start = text.size();
        // A line stops only after the word that reaches its length, so it can run one word longer.
        while (text.size() - start < length)
            AppendWord(text);
        // About one line in eight ends in "\r\n".
        text += Next() % 8 == 0 ? "\r\n" : "\n";
    }
    return text;
}
