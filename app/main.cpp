#include "enlarged/enlarged_form.h"
#include "main_window/main_form.h"
#include "ui/application.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    return Application->Run([] {
        Application->Initialize();
        Application->SetTitle("Velnor");
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
    });
}
