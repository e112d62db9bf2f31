/*
 * Decodes a JPEG held in memory through libjpeg into 24-bit texture rows, or into 32-bit rows of a
 * buffer meant for compression. The entry point checks the signature, sets up the error handler
 * and memory source, then hands the reading of header and pixels to a helper. A fatal libjpeg
 * error is logged and jumps back into that helper, which reports failure. The entry point owns the
 * decompressor and releases it on both outcomes.
 */
#include "Runtime/Graphics/ImageDecodeTarget.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace
{
struct JPEGErrorHandler
{
    // Must stay the first member: libjpeg hands back only a pointer to this manager, and
    // LogJPEGErrorAndLeave casts it to the whole struct to reach the jump buffer.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void LogJPEGErrorAndLeave(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    ErrorString(static_cast<const char*>(message));
    // libjpeg does not expect error_exit to return, so control goes back to the setjmp in
    // DecodeJPEGImage.
    std::longjmp(reinterpret_cast<JPEGErrorHandler*>(info->err)->jump, 1);
}

// Warnings (level -1) reach the log once per image, as libjpeg itself shows them; trace messages do not.
void LogJPEGMessage(j_common_ptr info, int level)
{
    // The count rises only for warnings, because the level test comes first and cuts the condition
    // short.
    if (level >= 0 || info->err->num_warnings++ > 0)
        return;
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    WarningString(static_cast<const char*>(message));
}

void SkipNothing(j_decompress_ptr) {}

// The data ran out: an end-of-image marker ends a truncated file cleanly, its visible rows decoded.
boolean FillJPEGInputWithEndMarker(j_decompress_ptr info)
{
    static const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = kEndOfImage;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

void SkipJPEGInput(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    // A skip beyond the data still ends, as each refill supplies two bytes. Skipping 10 with 4
    // left takes the count through 6, 4 and 2, and the last 2 use up the marker.
    while (count > long(info->src->bytes_in_buffer))
    {
        count -= long(info->src->bytes_in_buffer);
        info->src->fill_input_buffer(info);
    }
    info->src->next_input_byte += count;
    info->src->bytes_in_buffer -= size_t(count);
}

void InstallJPEGMemorySource(j_decompress_ptr info, jpeg_source_mgr& source, const UInt8* data, size_t size)
{
    source.init_source = SkipNothing;
    source.term_source = SkipNothing;
    source.fill_input_buffer = FillJPEGInputWithEndMarker;
    source.skip_input_data = SkipJPEGInput;
    source.resync_to_restart = jpeg_resync_to_restart;
    // The bytes are not copied, so data must stay valid until decoding is over.
    source.next_input_byte = data;
    source.bytes_in_buffer = size;
    info->src = &source;
}

// One scanline of colour or grey samples into a destination row: RGB24, or RGBA32 when compressing.
void CopyJPEGScanline(const JSAMPLE* samples, int width, int components, bool compress, UInt8* row)
{
    for (int x = 0; x < width; ++x)
    {
        const JSAMPLE* sample = samples + x * components;
        // A grey image has one sample per pixel, which is repeated for green and blue.
        const UInt8 r = sample[0], g = components == 3 ? sample[1] : sample[0],
                    b = components == 3 ? sample[2] : sample[0];
        row[0] = r, row[1] = g, row[2] = b;
        if (compress)
            row[3] = 255;
        row += compress ? 4 : 3;
    }
}

// From the header to the end of the image. Apart from the set-up so that no object with a destructor
// lives across libjpeg's error jump; buffer and scanline belong to the caller.
bool DecodeJPEGImage(jpeg_decompress_struct& info, JPEGErrorHandler& errors, Texture2D& texture,
                     bool compress, std::vector<UInt8>& buffer, std::vector<JSAMPLE>& scanline)
{
    // A libjpeg error in the calls below arrives here a second time with a nonzero value.
    if (setjmp(errors.jump))
        return false;
    jpeg_read_header(&info, TRUE);
    if (info.num_components != 1 && info.num_components != 3)
    {
        ErrorString("Unsupported JPEG: only colour and greyscale images can be loaded");
        return false;
    }
    const int width = int(info.image_width), height = int(info.image_height);
    if (!CheckDecodedImageSize(width, height))
        return false;
    // Leaves 3 or 1 output components, the two cases CopyJPEGScanline handles.
    info.out_color_space = info.num_components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    UInt8* destination = PrepareDecodeDestination(
        texture, width, height, compress ? kTexFormatDXT1 : kTexFormatRGB24, compress, buffer);
    if (destination == nullptr)
        return false;
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    scanline.resize(size_t(width) * size_t(components));
    const size_t rowBytes = size_t(width) * (compress ? 4 : 3);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = scanline.data();
        // Taken before jpeg_read_scanlines advances the counter. Rows are stored bottom first:
        // with a height of 4, scanline 0 goes to row 3 and scanline 3 to row 0.
        const int k = int(info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
        CopyJPEGScanline(row, width, components, compress, destination + size_t(height - 1 - k) * rowBytes);
    }
    jpeg_finish_decompress(&info);
    return true;
}
} // namespace

bool LoadJPEGIntoTexture(Texture2D& texture, const UInt8* data, size_t size, bool compress,
                         std::vector<UInt8>& buffer)
{
    if (!HasJPEGSignature(data, size))
        return false;
    jpeg_decompress_struct info;
    JPEGErrorHandler errors;
    // The error manager has to be in place before jpeg_create_decompress, which can itself report
    // errors. jpeg_std_error fills in the defaults, so the two overrides follow it.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = LogJPEGErrorAndLeave;
    errors.manager.emit_message = LogJPEGMessage;
    jpeg_create_decompress(&info);
    jpeg_source_mgr source;
    InstallJPEGMemorySource(&info, source, data, size);
    std::vector<JSAMPLE> scanline;
    const bool decoded = DecodeJPEGImage(info, errors, texture, compress, buffer, scanline);
    jpeg_destroy_decompress(&info);
    return decoded;
}
