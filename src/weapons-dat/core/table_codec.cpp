/*
 * Wraps DecodeWeapons and EncodeWeapons: a Table from an image, and a zero-filled string of
 * kImageSize bytes back.
 */
#include "table_codec.h"

#include "weapons_dat.h"

Table DecodedTable(const unsigned char* image) {
    Table table;
    DecodeWeapons(image, table);
    return table;
}

std::string EncodedTable(const Table& table) {
    std::string image(kImageSize, '\0');
    EncodeWeapons(table, reinterpret_cast<unsigned char*>(image.data()));
    return image;
}
