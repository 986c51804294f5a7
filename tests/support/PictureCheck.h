#pragma once

class Image;

// What a person would see of a picture.
namespace PictureCheck {

// Whether any pixel of the picture shows (a null or wholly clear picture shows nothing).
bool drawsSomething(const Image &image);

} // namespace PictureCheck
