/*
 * Writes and reads the parts that several services share, field by field through an Encoder or
 * Decoder. The fields carry no tags on the wire, so the order of the calls is the format itself.
 * The decoders return whatever they have read, and the caller must ask the Decoder's Ok() before
 * using it.
 */
#include "online/opcua/ua/UaServices.h"

namespace ua {

void EncodeRequestHeader(Encoder& e, const NodeId& authToken, uint32_t handle, uint32_t timeoutHint) {
    e.NodeId(authToken);
    e.Int64(DateTimeNow());
    e.UInt32(handle);
    e.UInt32(0); // no diagnostics
    // The audit entry id, sent as a null string.
    e.String(QByteArray());
    e.UInt32(timeoutHint);
    // The additional header, empty but still required on the wire.
    e.ExtensionObject(ExtensionObject{});
}

ResponseHeader DecodeResponseHeader(Decoder& d) {
    ResponseHeader h;
    h.timestamp = d.Int64();
    h.requestHandle = d.UInt32();
    h.serviceResult = d.UInt32();
    // The diagnostics, string table and additional header are read only to move past them, so that
    // the decoder stands at the service's own fields afterwards.
    d.DiagnosticInfo();
    d.StringArray();
    d.ExtensionObject();
    return h;
}

void EncodeApplicationDescription(Encoder& e, const ApplicationDescription& a) {
    e.String(a.applicationUri);
    e.String(a.productUri);
    e.LocalizedText(a.applicationName);
    e.Int32(a.applicationType);
    e.String(a.gatewayServerUri);
    e.String(a.discoveryProfileUri);
    e.StringArray(a.discoveryUrls);
}

ApplicationDescription DecodeApplicationDescription(Decoder& d) {
    ApplicationDescription a;
    a.applicationUri = d.String();
    a.productUri = d.String();
    a.applicationName = d.LocalizedText();
    a.applicationType = d.Int32();
    a.gatewayServerUri = d.String();
    a.discoveryProfileUri = d.String();
    a.discoveryUrls = d.StringArray();
    return a;
}

EndpointDescription DecodeEndpointDescription(Decoder& d) {
    EndpointDescription e;
    e.endpointUrl = d.String();
    e.server = DecodeApplicationDescription(d);
    e.serverCertificate = d.String();
    e.securityMode = SecurityMode(d.Int32());
    e.securityPolicyUri = d.String();
    // The smallest policy takes 20 bytes: four string lengths and the Int32 token type.
    const uint32_t n = d.Count(4 + 4 + 4 + 4 + 4);
    e.userIdentityTokens.reserve(n);
    // Stops after the first failed read; the entry being read at that moment is still appended, so
    // a failed decode can end in a half-filled element.
    for (uint32_t i = 0; i < n && d.Ok(); ++i) {
        UserTokenPolicy p;
        p.policyId = d.String();
        p.tokenType = UserTokenType(d.Int32());
        p.issuedTokenType = d.String();
        p.issuerEndpointUrl = d.String();
        p.securityPolicyUri = d.String();
        e.userIdentityTokens.push_back(std::move(p));
    }
    e.transportProfileUri = d.String();
    e.securityLevel = d.Byte();
    return e;
}

std::vector<EndpointDescription> DecodeEndpointArray(Decoder& d) {
    std::vector<EndpointDescription> out;
    // 40 is a lower bound on the size of an element: an endpoint whose strings and arrays are all
    // null still takes 50 bytes.
    const uint32_t n = d.Count(40);
    out.reserve(n);
    for (uint32_t i = 0; i < n && d.Ok(); ++i)
        out.push_back(DecodeEndpointDescription(d));
    return out;
}

BrowseResult DecodeBrowseResult(Decoder& d) {
    BrowseResult r;
    r.status = d.UInt32();
    // Not empty when the server holds more references, which are then fetched with BrowseNext.
    r.continuationPoint = d.String();
    // The least a reference takes is 18 bytes, listed in field order: two-byte node ids, one byte
    // for the flag, 2 + 4 for the browse name, a one-byte text mask and the Int32 class.
    const uint32_t n = d.Count(2 + 1 + 2 + 6 + 1 + 4 + 2);
    r.references.reserve(n);
    for (uint32_t i = 0; i < n && d.Ok(); ++i) {
        ReferenceDescription ref;
        ref.referenceTypeId = d.NodeId();
        ref.isForward = d.Boolean();
        ref.nodeId = d.ExpandedNodeId();
        ref.browseName = d.QualifiedName();
        ref.displayName = d.LocalizedText();
        ref.nodeClass = d.Int32();
        ref.typeDefinition = d.ExpandedNodeId();
        r.references.push_back(std::move(ref));
    }
    return r;
}

} // namespace ua
