/*
 * Turns one argument into the effect of its switch, or into nothing, by trimming it, checking for
 * a leading slash or dash and reading the single byte after it.
 */
#include "app/switches.h"

std::optional<TSwitchEffect> SwitchEffect(const AnsiString& Argument) {
    using TTarget = TSwitchEffect::TTarget;
    // Any byte up to 32 counts as blank; the unsigned view means bytes from 128 up are never
    // trimmed.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };

    std::size_t first = 0;
    std::size_t last = Argument.size();
    while (first < last && blank(Argument[first]))
        ++first;
    while (last > first && blank(Argument[last - 1]))
        --last;
    if (first == last)
        return std::nullopt;
    if (Argument[first] != '/' && Argument[first] != '-')
        return std::nullopt;
    // A lone slash or dash is nothing; for "  /Hx " the byte read is H, folded to h, giving
    // RadioGroup2 index 1.
    if (++first == last)
        return std::nullopt;

    char switchByte = Argument[first];
    if (switchByte >= 'A' && switchByte <= 'Z')
        switchByte = static_cast<char>(switchByte - 'A' + 'a');

    switch (switchByte) {
    case '2':
        return TSwitchEffect{TTarget::RadioGroup1, 1};
    case '3':
        return TSwitchEffect{TTarget::RadioGroup1, 2};
    case 'h':
        return TSwitchEffect{TTarget::RadioGroup2, 1};
    case 'm':
        return TSwitchEffect{TTarget::RadioGroup2, 2};
    case 'l':
        return TSwitchEffect{TTarget::RadioGroup3, 1};
    case 'u':
        return TSwitchEffect{TTarget::RadioGroup3, 2};
    case 'i':
        return TSwitchEffect{TTarget::Edit1ImeOpen, 0};
    default:
        return std::nullopt;
    }
}
