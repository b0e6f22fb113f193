/*
 * Runs a frame server that answers check-code requests from a mobile-to-code map, and a navigation
 * server that points clients at that frame server's port. The code server starts first, because
 * the navigation info needs its bound port, and teardown stops the two in reverse order.
 */
#include "loopback/quote/VerificationPair.h"

namespace peers {

VerificationPair::VerificationPair(uint16_t navigationPort) : codes_(std::make_unique<FrameServer>()) {
    codes_->start([this](const ReceivedFrame &request) -> std::optional<Frame> {
        if (request.type != PasswordType)
            return std::nullopt;
        Frame reply{request.seqID, PasswordType};
        reply.body = passwordReply(request.bytes());
        return reply;
    });
    navigation_ =
        std::make_unique<NavigationServer>(NavigationInfo::pointingAt(codes_->port()), navigationPort);
}

VerificationPair::~VerificationPair() {
    navigation_->stop();
    codes_->stop();
}

void VerificationPair::keepNoRequests() {
    navigation_->keepNoRequests();
    codes_->keepNoRequests();
}

void VerificationPair::addMobile(const std::string &mobile, const std::string &code) {
    std::lock_guard lock(mutex_);
    codesByMobile_[mobile] = code;
}

base::Data VerificationPair::passwordReply(ByteView request) const {
    uint32_t pos = 0;
    std::string mobile = ComAPI::ReadString(request, pos);
    // The lock covers only the lookup, since addMobile may change the map while requests are being
    // answered.
    std::lock_guard lock(mutex_);
    auto known = codesByMobile_.find(mobile);
    base::Data body;
    // A known mobile gets byte 1 and its code; any other gets byte 0 and kUnknownMobile.
    ComAPI::WriteByte(body, known != codesByMobile_.end() ? 1 : 0);
    ComAPI::WriteString(body, known != codesByMobile_.end() ? known->second : kUnknownMobile);
    return body;
}

} // namespace peers
