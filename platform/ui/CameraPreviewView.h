#pragma once

#include "platform/ui/ImageView.h"

namespace platform::ui {

enum class VideoGravity { Resize, ResizeAspect, ResizeAspectFill };

// Where a live camera picture is shown: the latest frame, scaled by the gravity, on black.
// Frames arrive from the camera on the main queue (the camera posts them there).
class CameraPreviewView : public ImageView {
public:
    CameraPreviewView();

    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity g);
    void showFrame(Image::Ptr frame) { setImage(std::move(frame)); }

private:
    VideoGravity gravity_ = VideoGravity::ResizeAspect;
};

} // namespace platform::ui
