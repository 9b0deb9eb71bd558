#pragma once

namespace platform::ui {

// Posted by the window (the sender) on the default notification centre when the first
// responder's input view comes up or goes away. Their user info holds the input view's final
// frame in window points (a Rect) under keyboardFrameEndUserInfoKey.
inline constexpr const char* keyboardWillShowNotification = "KeyboardWillShowNotification";
inline constexpr const char* keyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* keyboardWillHideNotification = "KeyboardWillHideNotification";
inline constexpr const char* keyboardDidHideNotification = "KeyboardDidHideNotification";
inline constexpr const char* keyboardFrameEndUserInfoKey = "KeyboardFrameEndUserInfoKey";

// What a hardware keyboard's Delete key types into a text field: the forward-delete function
// key, U+F728.
inline constexpr const char* forwardDeleteKeyText = "\xEF\x9C\xA8";

} // namespace platform::ui
