#pragma once

// A page-mode print area in dots.
struct SCBRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};
