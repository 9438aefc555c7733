/*
 * Parses a network name, connects with a bounded wait, runs a TLS handshake when the name asks for
 * one, and wraps the stream as a raw TCP channel or as an RFC 2217 channel. The RFC 2217 channel
 * is returned only after the server has answered the COM port option offer. Every failure returns
 * nullptr and leaves a reason in cause. When RFC 2217 negotiation fails, that reason depends on
 * what the wire showed: a TLS reply, a silent close, a close after some bytes, or silence.
 */
#include "platform/NetworkChannelOpener.h"

#include "platform/ChannelAddress.h"
#include "platform/NetworkOpenError.h"
#include "platform/Rfc2217Channel.h"
#include "platform/TcpChannel.h"
#include "platform/TcpStream.h"

namespace sltx {
namespace {

constexpr uint32_t kMsPerSecond = 1000;

// Whole seconds only, truncated: 6000 ms gives "6 s" and 2500 ms would give "2 s".
std::string Seconds(uint32_t ms) { return std::to_string(ms / kMsPerSecond) + " s"; }

} // namespace

std::unique_ptr<ByteChannel> OpenNetworkChannel(const std::string& name, const ChannelOptions& options,
                                                std::string& cause) {
    const std::optional<ChannelAddress> address = ParseChannelAddress(name);
    if (!address) {
        cause = name + ": not a network name (rfc2217://HOST:PORT, tcp://HOST:PORT, with +tls after the scheme "
                       "for TLS; an IPv6 address in brackets)";
        return nullptr;
    }
    // Connect is handed cause itself, so a failed connect or name lookup returns with the text
    // Connect put there; the endpoint text is only for the later failures.
    const std::string endpoint = EndpointText(address->host, address->port);
    std::unique_ptr<TcpStream> stream =
        TcpStream::Connect(address->host, address->port, Deadline(kServerConnectWaitMs), &cause);
    if (!stream) {
        return nullptr;
    }
    if (address->tls) {
        TlsSettings tls;
        tls.caFile = options.tlsCaFile;
        tls.certFile = options.tlsCertFile;
        tls.keyFile = options.tlsKeyFile;
        tls.insecure = options.tlsInsecure;
        std::string why;
        // The handshake's own reason is prefixed with HOST:PORT so the user sees which server it
        // came from.
        if (!stream->StartTls(address->host, tls, Deadline(kTlsHandshakeWaitMs), &why)) {
            cause = endpoint + ": " + why;
            return nullptr;
        }
    }
    if (address->kind == ChannelAddress::Kind::RawTcp) {
        return std::make_unique<TcpChannel>(std::move(stream));
    }
    // The reference stays valid after the move because the channel now owns the stream and lives
    // until this function returns; it is needed to ask the stream about TLS and received bytes
    // after a failed negotiation.
    TcpStream& wire = *stream;
    auto channel = std::make_unique<Rfc2217Channel>(std::move(stream));
    if (channel->AwaitNegotiation(Deadline(Rfc2217Channel::kNegotiationWaitMs))) {
        return channel;
    }
    if (wire.ServerSpokeTls()) {
        cause = endpoint + ": the server speaks TLS on this port: use " + WithTlsScheme(name);
    } else if (channel->HasHungUp() && !wire.ReceivedAny()) {
        // A TLS port closes on the first bytes that are no TLS handshake,
        // without a word.
        cause = endpoint + ": the server closed the connection without a word (a TLS port? then use " +
                WithTlsScheme(name) + ")";
    } else if (channel->HasHungUp()) {
        // A server whose port another client holds says so and closes.
        cause = endpoint + ": the server closed the connection before negotiating (another client may hold its port)";
    } else {
        // Reached when the connection is still open but the negotiation wait ran out without an
        // answer.
        cause = endpoint + ": no answer to the COM port option offer within " +
                Seconds(Rfc2217Channel::kNegotiationWaitMs) + " (not an RFC 2217 server? a plain port is tcp://)";
    }
    return nullptr;
}

} // namespace sltx
