#include "app/running_instance.h"
#include "enlarged/enlarged_form.h"
#include "main_window/main_form.h"
#include "ui/application.h"
#include "ui/icons.h"
#include "ui/single_instance.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    TApplication application(argc, argv);

    // One Velnor per desktop session: a later launch hands its switches to
    // the running one, which comes back, and ends without a window.
    TSingleInstance instance("io.github.velnor.Velnor");
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    if (!instance.Claim(arguments))
        return 0;
    instance.OnArguments = [](const std::vector<AnsiString>& Arguments) {
        ApplySwitches(Form1, Arguments);
    };
    instance.OnActivate = [] { BringBack(Form1); };

    return Application->Run([&instance] {
        Application->Initialize();
        Application->SetTitle("Velnor");
        Application->Icon()->LoadFromResourceName("velnor.png");
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        instance.Ready();
    });
}
