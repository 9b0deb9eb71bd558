/*
 * Keeps one shared sound player for the process, made on the first request and replaceable at run
 * time. One mutex guards both steps, and a replaced player lives on while a caller still holds its
 * pointer.
 */
#include "platform/camera/SystemSoundPlayer.h"

#include "platform/camera/GStreamerSoundPlayer.h"

#include <mutex>

namespace platform {
namespace {

std::mutex playerMutex;
std::shared_ptr<SystemSoundPlayer>& currentPlayer() {
    static std::shared_ptr<SystemSoundPlayer> player;
    return player;
}

} // namespace

std::shared_ptr<SystemSoundPlayer> systemSoundPlayer() {
    std::lock_guard lock(playerMutex);
    auto& player = currentPlayer();
    if (!player) {
        player = std::make_shared<GStreamerSoundPlayer>();
    }
    return player;
}

void setSystemSoundPlayer(std::shared_ptr<SystemSoundPlayer> player) {
    std::lock_guard lock(playerMutex);
    currentPlayer() = std::move(player);
}

} // namespace platform
