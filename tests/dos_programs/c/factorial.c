/* Long arithmetic and recursion through bcc's runtime; the exit code is the result. */
long factorial(n) int n; { return n <= 1 ? 1L : n * factorial(n - 1); }
int main() {
    long f = factorial(10);          /* 3628800 */
    return (int)(f % 251L);          /* 3628800 mod 251 */
}
