// Any message a tab or a teacher's page may send tutor-web decodes to one of its kinds, within
// the limits of a terminal, and nothing read reaches outside the message. The first byte says
// whether the rest came as a binary message or a text one.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "web/protocol.h"

namespace {

void check_size(const web::TerminalSize& size) {
    if (size.columns < web::kMinColumns || size.columns > web::kMaxColumns ||
        size.rows < web::kMinRows || size.rows > web::kMaxRows || size.width_px < 0 ||
        size.width_px > web::kMaxPixels || size.height_px < 0 || size.height_px > web::kMaxPixels)
        std::abort();
}

// The teacher's page never sends keys, and its message to the class is a line as typed.
void check_teacher(bool binary, std::string_view payload) {
    web::TeacherMessage message = web::decode_teacher_message(binary, payload);
    if (binary && !std::holds_alternative<web::Invalid>(message))
        std::abort();
    if (const auto* note = std::get_if<web::ClassMessage>(&message)) {
        if (web::typed_line(note->text, web::kMaxClassMessageLength) != note->text)
            std::abort();
    } else if (const auto* watch = std::get_if<web::WatchLearner>(&message)) {
        if (watch->number == 0 && payload != "watch 0")
            std::abort();
    } else if (const auto* invalid = std::get_if<web::Invalid>(&message)) {
        if (invalid->reason.empty())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    bool binary = (data[0] & 1) != 0;
    std::string_view payload(reinterpret_cast<const char*>(data + 1), size - 1);
    check_teacher(binary, payload);
    web::ClientMessage message = web::decode_client_message(binary, payload);
    if (const auto* input = std::get_if<web::Input>(&message)) {
        if (!binary || input->bytes.data() != payload.data() ||
            input->bytes.size() != payload.size())
            std::abort();  // keys go to the pty whole, and only from binary messages
    } else if (const auto* hello = std::get_if<web::Hello>(&message)) {
        check_size(hello->size);
        // The code up to the line feed, the name after it as typed.
        std::string_view line = payload.substr(0, payload.find('\n'));
        if (binary || !line.ends_with(hello->access_code) ||
            web::typed_line(hello->name, web::kMaxNameLength) != hello->name)
            std::abort();
    } else if (const auto* resize = std::get_if<web::Resize>(&message)) {
        check_size(resize->size);
        if (binary)
            std::abort();
    } else if (const auto* resume = std::get_if<web::Resume>(&message)) {
        check_size(resume->size);
        if (binary || resume->number == 0 || resume->secret.size() != web::kSecretLength ||
            payload.find(resume->secret) == std::string_view::npos)
            std::abort();
    } else if (std::holds_alternative<web::Ping>(message)) {
        if (binary || payload != "ping")
            std::abort();
    } else if (std::get<web::Invalid>(message).reason.empty()) {
        std::abort();
    }
    return 0;
}
