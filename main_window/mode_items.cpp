/*
 * Menu counterparts of the option groups: each item just selects an index, read by MappingFlags at
 * the next conversion. Width is half, full, none; kana is katakana, hiragana, none; case is none,
 * lower, upper.
 */
#include "main_window/main_form.h"

void TForm1::two2oneClick(TObject*) {
    RadioGroup1->SetItemIndex(0);
}
void TForm1::one2twoClick(TObject*) {
    RadioGroup1->SetItemIndex(1);
}
void TForm1::not_byteClick(TObject*) {
    RadioGroup1->SetItemIndex(2);
}

void TForm1::Hira2KataClick(TObject*) {
    RadioGroup2->SetItemIndex(0);
}
void TForm1::Kata2HiraClick(TObject*) {
    RadioGroup2->SetItemIndex(1);
}
void TForm1::Not_KanaClick(TObject*) {
    RadioGroup2->SetItemIndex(2);
}

void TForm1::NonCaseClick(TObject*) {
    RadioGroup3->SetItemIndex(0);
}
void TForm1::lowercase1Click(TObject*) {
    RadioGroup3->SetItemIndex(1);
}
void TForm1::UPPERCASE1Click(TObject*) {
    RadioGroup3->SetItemIndex(2);
}
