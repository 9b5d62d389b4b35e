// Thread procedures of the four transfer workers. The parameter is the CTransferContext.
#pragma once

unsigned XmodemDownloadWorker(void* session);
unsigned XmodemUploadWorker(void* session);
unsigned YmodemDownloadWorker(void* session);
unsigned YmodemUploadWorker(void* session);
