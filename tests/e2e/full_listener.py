# A loopback listener that never accepts, with its queue filled first, so that
# the handshake of any further connection is never answered: what a probe
# meets at a server that does not answer. Prints its port, then waits until
# it is stopped.
import select
import socket
import time

server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(0)
port = server.getsockname()[1]
waiting = []
for _ in range(8):
    client = socket.socket()
    client.setblocking(False)
    client.connect_ex(("127.0.0.1", port))
    waiting.append(client)
    _, writable, _ = select.select([], [client], [], 0.2)
    if not writable:
        break  # this one hangs: the queue is full
print(port, flush=True)
while True:
    time.sleep(60)
