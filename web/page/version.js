ArithModule().then(M => {
  document.getElementById('Version').textContent = M.version();
});
