#include "launcher/controller_polling.h"

#include <vector>

#include "launcher/input_routing.h"

namespace quellmark::launcher {
namespace {

constexpr UINT oftenMs = 33;
constexpr UINT seldomMs = 2000;

void readOften(ControllerView& controller, HWND window, bool often) {
    if (controller.readingOften == often) return;
    controller.readingOften = often;
    SetTimer(window, controllerTimer, often ? oftenMs : seldomMs, nullptr);
}

bool mayRead(const Launcher& launcher, HWND window) {
    return launcher.model.state != GameRunning && GetForegroundWindow() == window && !IsIconic(window) &&
           IsWindowEnabled(window);
}

}  // namespace

void startControllerReading(Launcher& launcher, HWND window) {
    ControllerView& controller = launcher.view.controller;
    controller.device = std::make_unique<GameController>();
    controller.readingOften = false;
    SetTimer(window, controllerTimer, seldomMs, nullptr);
}

void readController(Launcher& launcher, HWND window) {
    ControllerView& controller = launcher.view.controller;
    if (!controller.device) return;
    if (!mayRead(launcher, window)) {
        controller.mapping.start();
        readOften(controller, window, false);
        return;
    }
    if (!controller.device->connected()) {
        if (!controller.device->findController()) return;
        controller.mapping.start();
    }
    const std::optional<GamepadReading> reading = controller.device->read();
    readOften(controller, window, reading.has_value());
    if (!reading) return;
    // An input may start the game or bring another window to the front (a
    // folder; a question, whose message loop calls us again and finds the
    // window disabled): the rest of this reading counts only while the
    // window may still read.
    for (const ControllerInput input : controller.mapping.next(*reading, GetTickCount64())) {
        if (!mayRead(launcher, window)) break;
        routeControllerInput(launcher, input);
    }
}

}  // namespace quellmark::launcher
