// A stand-in for the institute's sync endpoint: an HTTPS server on the loopback address with a
// certificate made for it when the test starts. The test executable posts to it when started
// with `server.env`, and trusts that certificate for 127.0.0.1 alone.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";

// The origin the page posts from, which the endpoint's answers must allow (see the README).
export const pageOrigin = "qvx://localhost";

function makeCertificate(folder) {
  const key = join(folder, "key.pem");
  const certificate = join(folder, "certificate.pem");
  execFileSync(
    "openssl",
    ["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", certificate,
      "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
    { stdio: "ignore" },
  );
  return { key, certificate };
}

/**
 * Starts the server. Every request is recorded as { method, path, origin, contentType, body }
 * (body a Buffer) and answered by the next queued answer, or 200 when none is queued.
 * answerNext(status, headers): the next request gets this status, with these headers beside the
 *   origin's (a `Location` for a redirect).
 * holdNext(): the next request gets no answer until release(status) is called; `arrived`
 *   resolves when it has come in.
 * listening: false makes only the certificate and an address where nothing listens.
 */
export async function startSyncServer({ listening = true } = {}) {
  const folder = mkdtempSync(join(tmpdir(), "qvx-sync-"));
  const files = makeCertificate(folder);
  const requests = [];
  const answers = [];
  const server = createServer({ key: readFileSync(files.key), cert: readFileSync(files.certificate) }, (request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", async () => {
      requests.push({
        method: request.method,
        path: request.url,
        origin: request.headers.origin,
        contentType: request.headers["content-type"],
        body: Buffer.concat(chunks),
      });
      const answer = answers.shift() ?? { status: 200 };
      const status = answer.hold ? await answer.hold(requests.length) : answer.status;
      response.writeHead(status, { "Access-Control-Allow-Origin": pageOrigin, "Content-Type": "text/plain", ...answer.headers });
      response.end(status >= 200 && status <= 299 ? "taken" : "refused");
    });
  });
  await new Promise((ready) => server.listen(0, "127.0.0.1", ready));
  const port = server.address().port;
  if (!listening) await new Promise((closed) => server.close(closed));
  const endpoint = `https://127.0.0.1:${port}/students/sync`;

  return {
    port,
    endpoint,
    requests,
    env: { QVX_TEST_SYNC_ENDPOINT: endpoint, QVX_TEST_SYNC_CERTIFICATE: files.certificate },
    answerNext(status, headers = {}) {
      answers.push({ status, headers });
    },
    holdNext() {
      let arrive;
      let release;
      const arrived = new Promise((done) => (arrive = done));
      const released = new Promise((done) => (release = done));
      answers.push({
        hold: (count) => {
          arrive(count);
          return released;
        },
      });
      return { arrived, release: (status = 200) => release(status) };
    },
    async waitForRequests(count, timeout = 15000) {
      for (let waited = 0; waited < timeout; waited += 50) {
        if (requests.length >= count) return requests;
        await new Promise((done) => setTimeout(done, 50));
      }
      throw new Error(`the endpoint had ${requests.length} requests, not ${count}`);
    },
    async close() {
      if (listening) {
        server.closeAllConnections();
        await new Promise((closed) => server.close(closed));
      }
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
