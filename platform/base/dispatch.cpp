/*
 * Runs actions with every exception caught and handed to one report path: the installed handler
 * when there is one, stderr otherwise.
 */
#include "base/dispatch.h"

#include "text/code_page.h"

#include <cstdio>
#include <new>

namespace {
TExceptionHandler& Handler() {
    static TExceptionHandler handler;
    return handler;
}

void Report(const Exception& E) {
    if (Handler())
        Handler()(E);
    else
        std::fprintf(stderr, "%s\n", E.what());
}
} // namespace

void SetExceptionHandler(TExceptionHandler AHandler) {
    Handler() = std::move(AHandler);
}

bool Dispatch(const std::function<void()>& Action) {
    try {
        Action();
        return true;
    } catch (const Exception& E) {
        Report(E);
    } catch (const std::bad_alloc&) {
        Report(EOutOfMemory(AnsiFromUtf8("メモリが不足しています")));
    } catch (const std::exception& E) {
        Report(Exception(AnsiFromUtf8(E.what())));
    } catch (...) {
        Report(Exception(AnsiFromUtf8("不明な例外が発生しました")));
    }
    return false;
}
