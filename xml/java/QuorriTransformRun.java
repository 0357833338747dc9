// Compiles a stylesheet, or runs one transformation, on a Java thread of its
// own, so that
//
// - a time limit can end it: the processor has no way to be cancelled, so the
//   thread is stopped when the limit passes (where the platform still stops
//   threads; elsewhere it is left behind as a daemon and the call returns all
//   the same);
// - deep recursion in a stylesheet has a large stack, and running out of it
//   anyway, or out of memory, becomes one line of text instead of a Java
//   stack trace.
//
// Whatever goes wrong comes back as a TransformerException with one line.

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import javax.xml.transform.Result;
import javax.xml.transform.Source;
import javax.xml.transform.Transformer;
import javax.xml.transform.TransformerException;
import javax.xml.transform.TransformerFactory;

public final class QuorriTransformRun implements Runnable {
  // Deep enough for tens of thousands of nested template calls; the program
  // sets less under a tight limit of its address space.
  private static final long STACK_BYTES = Long.getLong("quorri.transformation.stack", 64L << 20);
  // How long a stopped transformation is given to unwind.
  private static final long STOP_WAIT_MILLIS = 2000;

  private static final String STACK_OVERFLOW =
      "The transformation ran out of stack: the stylesheet nests templates or functions too "
          + "deeply (infinite recursion?).";
  private static final String OUT_OF_MEMORY =
      "The transformation ran out of memory (Java heap).";
  private static final String TIMED_OUT =
      "The transformation did not end within the time limit of %d ms and was stopped.";
  // The processor evaluates what it can while it compiles.
  private static final String COMPILE_TIMED_OUT =
      "The stylesheet was not compiled within the time limit of %d ms; its compilation was "
          + "stopped.";

  // What runs on the thread.
  private interface Work {
    Object run() throws Exception;
  }

  // What a transformation writes to the standard error stream is kept back
  // while it runs, up to this many bytes: a failing processor may print
  // whole stack traces there.
  private static final int KEPT_ERROR_BYTES = 64 * 1024;

  static {
    // Making a stack trace loads classes; loaded here, they cannot fail to
    // load later for want of stack, which would hide the stack overflow.
    // (A trace that holds a frame of the platform's own classes, as this
    // one does, loads all of them.)
    for (StackTraceElement frame : Thread.currentThread().getStackTrace()) frame.toString();
  }

  private final Work work;
  private volatile Object value;
  private volatile Throwable failure;

  private QuorriTransformRun(Work work) {
    this.work = work;
  }

  /**
   * The factory's transformer of `stylesheet`; `timeoutMillis` of 0 or less:
   * no limit. Throws a TransformerException with a one-line message on any
   * failure.
   */
  public static Transformer compile(
      TransformerFactory factory, Source stylesheet, long timeoutMillis)
      throws TransformerException {
    return (Transformer) limited(() -> factory.newTransformer(stylesheet), timeoutMillis,
        COMPILE_TIMED_OUT);
  }

  /**
   * Transforms `source` into `result`; `timeoutMillis` of 0 or less: no limit.
   * Throws a TransformerException with a one-line message on any failure.
   */
  public static void transform(
      Transformer transformer, Source source, Result result, long timeoutMillis)
      throws TransformerException {
    limited(() -> {
      transformer.transform(source, result);
      return null;
    }, timeoutMillis, TIMED_OUT);
  }

  private static Object limited(Work work, long timeoutMillis, String timedOutText)
      throws TransformerException {
    QuorriTransformRun run = new QuorriTransformRun(work);
    PrintStream standardError = System.err;
    KeptBytes kept = new KeptBytes();
    System.setErr(new PrintStream(kept, true));
    boolean timedOut = false;
    boolean interrupted = false;
    try {
      Thread worker = new Thread(null, run, "quorri-transformation", STACK_BYTES);
      worker.setDaemon(true);
      worker.start();
      try {
        if (timeoutMillis > 0) {
          worker.join(timeoutMillis);
        } else {
          worker.join();
        }
      } catch (InterruptedException e) {
        interrupted = true;
      }
      if (worker.isAlive()) {
        stop(worker);
        timedOut = true;
      }
    } catch (OutOfMemoryError e) {
      // No thread could be made for it.
      throw new TransformerException(OUT_OF_MEMORY);
    } finally {
      System.setErr(standardError);
      if (interrupted) Thread.currentThread().interrupt();
    }
    if (timedOut) throw new TransformerException(String.format(timedOutText, timeoutMillis));
    run.rethrow();
    // Work that succeeded says what it said.
    standardError.write(kept.toByteArray(), 0, kept.size());
    standardError.flush();
    return run.value;
  }

  // The first bytes written to it.
  private static final class KeptBytes extends ByteArrayOutputStream {
    @Override
    public synchronized void write(int b) {
      if (count < KEPT_ERROR_BYTES) super.write(b);
    }

    @Override
    public synchronized void write(byte[] b, int off, int len) {
      super.write(b, off, Math.max(0, Math.min(len, KEPT_ERROR_BYTES - count)));
    }
  }

  @Override
  public void run() {
    try {
      value = work.run();
    } catch (Throwable t) {
      failure = t;
    }
  }

  @SuppressWarnings({"deprecation", "removal"})
  private static void stop(Thread worker) {
    worker.interrupt();
    try {
      worker.stop();
    } catch (UnsupportedOperationException | SecurityException ignored) {
      // A platform that no longer stops threads: the daemon is left behind.
    }
    try {
      worker.join(STOP_WAIT_MILLIS);
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
    }
  }

  private void rethrow() throws TransformerException {
    Throwable thrown = failure;
    if (thrown == null) return;
    for (Throwable cause = thrown; cause != null; cause = cause.getCause()) {
      if (cause instanceof StackOverflowError) throw new TransformerException(STACK_OVERFLOW);
      if (cause instanceof OutOfMemoryError) throw new TransformerException(OUT_OF_MEMORY);
      if (cause.getCause() == cause) break;
    }
    if (thrown instanceof TransformerException) throw (TransformerException) thrown;
    String text = thrown.getMessage();
    throw new TransformerException(
        thrown.getClass().getName() + (text == null ? "" : ": " + firstLine(text)));
  }

  private static String firstLine(String text) {
    int end = text.indexOf('\n');
    return end < 0 ? text : text.substring(0, end);
  }
}
