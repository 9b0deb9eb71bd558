/*
 * Sets up an image view for camera pictures: black behind the frame, clipped to the bounds, with
 * the video gravity translated into a content mode.
 */
#include "platform/ui/CameraPreviewView.h"

namespace platform::ui {

CameraPreviewView::CameraPreviewView() {
    setBackgroundColor(Color::black());
    // An aspect fill picture is larger than the view in one direction and would spill over its
    // neighbours.
    setClipsToBounds(true);
    setVideoGravity(VideoGravity::ResizeAspect);
}

void CameraPreviewView::setVideoGravity(VideoGravity g) {
    gravity_ = g;
    switch (g) {
    case VideoGravity::Resize:
        setContentMode(ContentMode::ScaleToFill);
        break;
    case VideoGravity::ResizeAspect:
        setContentMode(ContentMode::ScaleAspectFit);
        break;
    case VideoGravity::ResizeAspectFill:
        setContentMode(ContentMode::ScaleAspectFill);
        break;
    }
}

} // namespace platform::ui
