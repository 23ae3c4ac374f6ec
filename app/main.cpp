#include "enlarged/enlarged_form.h"
#include "main_window/main_form.h"
#include "ui/application.h"
#include "ui/icons.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    return Application->Run([] {
        Application->Initialize();
        Application->SetTitle("Velnor");
        Application->Icon()->LoadFromResourceName("velnor.png");
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
    });
}
