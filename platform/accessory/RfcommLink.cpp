/*
 * Finds and opens the serial link to a Bluetooth device given by its textual address.
 * connectRfcomm parses the address, asks serialPortChannel which RFCOMM channel to dial, and then
 * connects a non-blocking socket with a bounded wait. The channel lookup runs over an SDP session
 * of its own and falls back to channel 1, so a failed lookup still leads to a connection attempt.
 * Nothing is kept between calls, and the returned descriptor is the caller's to close.
 */
#include "platform/accessory/RfcommLink.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform::accessory {

namespace {

constexpr int kConnectMillis = 10000;

bool parseAddress(const std::string& text, bdaddr_t& address) {
    return bachk(text.c_str()) == 0 && str2ba(text.c_str(), &address) == 0;
}

uint8_t channelOf(sdp_list_t* records) {
    uint8_t channel = 0;
    for (sdp_list_t* r = records; r && channel == 0; r = r->next) {
        auto* record = static_cast<sdp_record_t*>(r->data);
        sdp_list_t* protocols = nullptr;
        if (sdp_get_access_protos(record, &protocols) == 0) {
            int port = sdp_get_proto_port(protocols, RFCOMM_UUID);
            // RFCOMM channels run from 1 to 30. Any other result, such as 0 for a record without
            // RFCOMM, leaves the channel at 0 and sends the loop on to the next record.
            channel = port > 0 && port <= 30 ? uint8_t(port) : 0;
            // The protocols come as a list of lists, so the inner lists are freed before the outer
            // one that points to them.
            sdp_list_foreach(
                protocols,
                [](void* p, void*) { sdp_list_free(static_cast<sdp_list_t*>(p), nullptr); },
                nullptr);
            sdp_list_free(protocols, nullptr);
        }
    }
    return channel;
}

} // namespace

uint8_t serialPortChannel(const std::string& address) {
    bdaddr_t target{};
    bdaddr_t any{};
    if (!parseAddress(address, target)) {
        return 1;
    }
    sdp_session_t* session = sdp_connect(&any, &target, SDP_RETRY_IF_BUSY);
    if (!session) {
        return 1;
    }
    uuid_t serial;
    sdp_uuid16_create(&serial, SERIAL_PORT_SVCLASS_ID);
    sdp_list_t* search = sdp_list_append(nullptr, &serial);
    // A range request packs the first attribute id into the upper 16 bits and the last into the
    // lower 16, so 0x0000ffff asks for ids 0 to 0xffff.
    uint32_t range = 0x0000ffff;
    sdp_list_t* attributes = sdp_list_append(nullptr, &range);
    sdp_list_t* records = nullptr;
    uint8_t channel = 0;
    if (sdp_service_search_attr_req(session, search, SDP_ATTR_REQ_RANGE, attributes, &records) ==
        0) {
        channel = channelOf(records);
        sdp_list_free(records, reinterpret_cast<sdp_free_func_t>(sdp_record_free));
    }
    sdp_list_free(search, nullptr);
    sdp_list_free(attributes, nullptr);
    sdp_close(session);
    return channel == 0 ? 1 : channel;
}

int connectRfcomm(const std::string& address) {
    sockaddr_rc target{};
    if (!parseAddress(address, target.rc_bdaddr)) {
        return -1;
    }
    target.rc_family = AF_BLUETOOTH;
    target.rc_channel = serialPortChannel(address);
    int fd = socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, BTPROTO_RFCOMM);
    if (fd < 0) {
        return -1;
    }
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // A writable socket only means that the attempt has ended; SO_ERROR tells whether it
        // succeeded. A poll result of 0 is the timeout and counts as failure.
        rc = poll(&p, 1, kConnectMillis) == 1 &&
                     getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0
                 ? 0
                 : -1;
    }
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace platform::accessory
