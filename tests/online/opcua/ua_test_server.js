// An OPC UA server on loopback for the client tests.
//   node ua_test_server.js <config.json>
// The configuration gives the port, the ready file, the address space and the options; the
// server writes its endpoint URL to the ready file (written, then renamed), reports one JSON
// line per event on standard output and takes one JSON command a line on standard input.
"use strict";
const fs = require("fs");
const path = require("path");
const readline = require("readline");
const opcua = require("node-opcua");

const config = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));

function report(event, fields) {
    process.stdout.write(JSON.stringify(Object.assign({ event }, fields || {})) + "\n");
}

const policyOf = {
    None: opcua.SecurityPolicy.None,
    Basic256Sha256: opcua.SecurityPolicy.Basic256Sha256,
};
const modeOf = {
    None: opcua.MessageSecurityMode.None,
    Sign: opcua.MessageSecurityMode.Sign,
    SignAndEncrypt: opcua.MessageSecurityMode.SignAndEncrypt,
};

function statusOf(code) {
    if (code === undefined || code === null) return opcua.StatusCodes.Good;
    return opcua.getStatusCodeFromCode(typeof code === "string" ? parseInt(code, 16) : code);
}

function variantOf(dataType, value) {
    const type = opcua.DataType[dataType];
    if (type === undefined) throw new Error("unknown data type " + dataType);
    let v = value;
    if (dataType === "ByteString" && typeof value === "string") v = Buffer.from(value, "base64");
    if (Array.isArray(value)) {
        if (dataType === "ByteString") v = value.map((x) => Buffer.from(x, "base64"));
        return new opcua.Variant({ dataType: type, arrayType: opcua.VariantArrayType.Array, value: v });
    }
    if ((dataType === "Int64" || dataType === "UInt64") && typeof v === "number") {
        // --- 64-bit scalars: the [high, low] pair would read as an array ---
        v = [Math.floor(v / 4294967296), v >>> 0];
        return new opcua.Variant({ dataType: type, arrayType: opcua.VariantArrayType.Scalar, value: v });
    }
    return new opcua.Variant({ dataType: type, value: v });
}

async function main() {
    const pki = path.join(process.env.XDG_CONFIG_HOME || path.dirname(process.argv[2]), "ua-server-pki");
    const certificateManager = new opcua.OPCUACertificateManager({
        rootFolder: pki,
        automaticallyAcceptUnknownCertificate: true,
    });
    await certificateManager.initialize();
    const users = config.users || [];
    const options = {
        port: config.port,
        resourcePath: config.resourcePath || "/UA/Test",
        hostname: "127.0.0.1",
        alternateHostname: ["127.0.0.1"],
        serverCertificateManager: certificateManager,
        securityPolicies: (config.securityPolicies || ["None"]).map((p) => policyOf[p]),
        securityModes: (config.securityModes || ["None"]).map((m) => modeOf[m]),
        allowAnonymous: config.allowAnonymous !== false,
        userManager: {
            isValidUser: (userName, password) => users.some((u) => u.user === userName && u.password === password),
        },
        serverCapabilities: {
            maxSessions: 50,
            operationLimits: {
                maxNodesPerRead: config.maxNodesPerRead || 0,
                maxNodesPerBrowse: 0,
            },
        },
        nodeset_filename: [opcua.nodesets.standard],
    };
    if (config.applicationUri) options.serverInfo = { applicationUri: config.applicationUri };
    if (config.certificateFile) options.certificateFile = config.certificateFile;
    if (config.privateKeyFile) options.privateKeyFile = config.privateKeyFile;
    const server = new opcua.OPCUAServer(options);
    await server.initialize();

    const addressSpace = server.engine.addressSpace;
    const ns1 = addressSpace.getOwnNamespace();
    const ns2 = addressSpace.registerNamespace("urn:orvex:test:ns2");
    const byId = new Map();
    const variables = new Map();
    const namespaceOf = (nodeId) => (/^ns=2;/.test(nodeId) ? ns2 : ns1);
    for (const node of config.nodes || []) {
        const parent = node.parent ? byId.get(node.parent) || addressSpace.findNode(node.parent) : addressSpace.rootFolder.objects;
        if (!parent) throw new Error("no parent " + node.parent);
        const ns = namespaceOf(node.nodeId || "");
        let made;
        if (node.kind === "folder") {
            made = ns.addFolder(parent, { browseName: node.browseName, nodeId: node.nodeId });
        } else if (node.kind === "object") {
            made = ns.addObject({ organizedBy: parent, browseName: node.browseName, nodeId: node.nodeId });
        } else if (node.kind === "method") {
            made = ns.addMethod(parent, { browseName: node.browseName, nodeId: node.nodeId, inputArguments: [], outputArguments: [] });
        } else if (node.kind === "objectType") {
            made = ns.addObjectType({ browseName: node.browseName, nodeId: node.nodeId });
            parent.addReference({ referenceType: "Organizes", nodeId: made });
        } else {
            made = ns.addVariable({
                organizedBy: parent,
                browseName: node.browseName,
                nodeId: node.nodeId,
                dataType: node.dataType,
                valueRank: Array.isArray(node.value) ? 1 : -1,
            });
            made.setValueFromSource(variantOf(node.dataType, node.value), statusOf(node.status));
            variables.set(node.nodeId, { variable: made, dataType: node.dataType });
        }
        if (node.nodeId) byId.set(node.nodeId, made);
    }
    // Many variables under one folder, made by the script rather than listed one by one.
    if (config.bulk) {
        const folder = ns2.addFolder(addressSpace.rootFolder.objects, { browseName: config.bulk.folder, nodeId: `ns=2;s=${config.bulk.folder}` });
        for (let i = 0; i < config.bulk.count; ++i) {
            const v = ns2.addVariable({ organizedBy: folder, browseName: `V${i}`, nodeId: `ns=2;s=${config.bulk.folder}.V${i}`, dataType: "Double" });
            v.setValueFromSource(new opcua.Variant({ dataType: opcua.DataType.Double, value: i }));
        }
    }
    // --- unit run ---
    // Hierarchical references that loop back: each entry organizes "to" under "from" as well.
    for (const ref of config.loops || []) {
        const from = byId.get(ref.from), to = byId.get(ref.to);
        if (!from || !to) throw new Error("no loop node " + ref.from + " / " + ref.to);
        from.addReference({ referenceType: "Organizes", nodeId: to.nodeId });
    }
    // --- end unit run ---
    // node-opcua does not pass its unencrypted user-name token policy through: it is put into
    // the None endpoints here, beside the encrypting ones ("also") or instead of them ("only").
    if (config.unsecurePassword) {
        for (const endpoint of server.endpoints) {
            for (const description of endpoint.endpointDescriptions()) {
                if (description.securityMode !== opcua.MessageSecurityMode.None) continue;
                let tokens = description.userIdentityTokens || [];
                if (config.unsecurePassword === "only") tokens = tokens.filter((t) => t.tokenType !== opcua.UserTokenType.UserName);
                tokens.push(new opcua.UserTokenPolicy({ policyId: "username_unsecure", tokenType: opcua.UserTokenType.UserName, securityPolicyUri: null }));
                description.userIdentityTokens = tokens;
            }
        }
    }
    if (config.refuseSubscriptions) server.engine.serverCapabilities.maxSubscriptionsPerSession = 0;

    const cap = config.maxReferencesPerNode || 0;
    server.on("request", (request, channel) => {
        const name = request.schema.name;
        if (name === "BrowseRequest") {
            if (cap > 0 && (request.requestedMaxReferencesPerNode === 0 || request.requestedMaxReferencesPerNode > cap))
                request.requestedMaxReferencesPerNode = cap;
            report("browse", { count: (request.nodesToBrowse || []).length, maxReferences: request.requestedMaxReferencesPerNode });
        } else if (name === "BrowseNextRequest") {
            report("browseNext", { count: (request.continuationPoints || []).length, release: request.releaseContinuationPoints });
            // --- a server whose BrowseNext fails: the request loses its points (BadNothingToDo) ---
            if (config.failBrowseNext && !request.releaseContinuationPoints) request.continuationPoints = [];
        } else if (name === "ReadRequest") {
            report("read", { count: (request.nodesToRead || []).length });
            // --- a server that answers a read of many items with one result fewer ---
            if (config.dropOneReadResult && (request.nodesToRead || []).length > 1) request.nodesToRead.pop();
        } else if (name === "PublishRequest") {
            report("publish", { acks: (request.subscriptionAcknowledgements || []).length });
        } else if (name === "CreateSubscriptionRequest") {
            report("createSubscriptionRequest", {
                publishingInterval: request.requestedPublishingInterval,
                lifetimeCount: request.requestedLifetimeCount,
                maxKeepAliveCount: request.requestedMaxKeepAliveCount,
                maxNotificationsPerPublish: request.maxNotificationsPerPublish,
                publishingEnabled: request.publishingEnabled,
                priority: request.priority,
            });
        } else if (name === "ActivateSessionRequest") {
            // Reported before the server judges it, so a refused token is seen as sent.
            const t = request.userIdentityToken || {};
            report("activateSession", { token: t.constructor ? t.constructor.name : "", user: t.userName || "" });
        } else if (name === "DeleteSubscriptionsRequest") {
            report("deleteSubscriptions", { ids: request.subscriptionIds || [] });
        }
    });
    server.on("channelSecured", (channel) => {
        report("channelOpened", {
            policy: String(channel.securityPolicy || "").replace(/^.*#/, ""),
            mode: opcua.MessageSecurityMode[channel.securityMode],
        });
        let tokens = channel.securityTokenCount;
        const watch = setInterval(() => {
            if (channel.securityTokenCount !== tokens) {
                tokens = channel.securityTokenCount;
                report("channelRenewed", { policy: String(channel.securityPolicy || "").replace(/^.*#/, ""), tokens });
            }
        }, 50);
        channel.on("close", () => clearInterval(watch));
        channel.on("abort", () => clearInterval(watch));
    });
    server.on("create_session", (session) => report("sessionCreated", {}));
    server.on("session_activated", (session, token) => {
        const t = session.userIdentityToken || token || {};
        report("sessionActivated", {
            token: t.constructor ? t.constructor.name : "",
            user: t.userName || "",
            encryption: t.encryptionAlgorithm || "",
        });
    });
    server.on("session_closed", (session, deleteSubscriptions) => report("sessionClosed", { deleteSubscriptions: !!deleteSubscriptions }));

    await server.start();
    const url = `opc.tcp://127.0.0.1:${config.port}${options.resourcePath}`;
    const ready = config.readyFile;
    fs.writeFileSync(ready + ".tmp", url);
    fs.renameSync(ready + ".tmp", ready);
    report("ready", { url });

    const stop = async () => {
        try {
            await server.shutdown(0);
        } finally {
            process.exit(0);
        }
    };
    process.on("SIGTERM", stop);
    const lines = readline.createInterface({ input: process.stdin });
    lines.on("line", (line) => {
        if (!line.trim()) return;
        const cmd = JSON.parse(line);
        if (cmd.cmd === "set") {
            const entry = variables.get(cmd.nodeId);
            if (!entry) return report("error", { reason: "no variable " + cmd.nodeId });
            const value = cmd.value !== undefined ? variantOf(entry.dataType, cmd.value) : entry.variable.readValue().value;
            entry.variable.setValueFromSource(value, statusOf(cmd.status));
            report("set", { nodeId: cmd.nodeId });
        // --- unit run ---
        } else if (cmd.cmd === "statusAll") {
            // Every variable keeps its value and takes the status (none: Good again).
            for (const [, entry] of variables) entry.variable.setValueFromSource(entry.variable.readValue().value, statusOf(cmd.status));
            report("statusAll", { count: variables.size });
        // --- end unit run ---
        } else if (cmd.cmd === "closeSessions") {
            for (const session of server.engine.getSessions()) server.engine.closeSession(session.authenticationToken, true, "Forcing");
            report("sessionsClosed", {});
        } else if (cmd.cmd === "stop") {
            stop();
        }
    });
}

main().catch((err) => {
    process.stderr.write(String(err && err.stack ? err.stack : err) + "\n");
    process.exit(1);
});
